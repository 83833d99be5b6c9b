// Scene file layout: "GEOLUMES", u32 format version, u64 payload length, the payload chunks, and
// the 64-bit FNV-1a hash of the payload. The payload lists the saved targets first (nodes and
// objects, one table index each) and then their links, so references can name any target by
// index whatever the order. Loading builds a separate scene and swaps it in only at the end.
#include "host/scene_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/chunk_io.h"
#include "host/class_directory.h"
#include "host/core.h"
#include "host/hold.h"
#include "host/input_file.h"
#include "host/map_files.h"
#include "host/node.h"
#include "host/param_block.h"
#include "host/scene.h"

namespace {

constexpr char kMagic[8] = {'G', 'E', 'O', 'L', 'U', 'M', 'E', 'S'};
constexpr uint32_t kFormatVersion = 1;
constexpr size_t kPreambleBytes = sizeof kMagic + 4 + 8;
// Far above any scene (a terrain at the largest paint detail saves about 132 MiB), so only a file
// that is no scene is refused by size.
constexpr size_t kMaxSceneBytes = size_t(4) << 30;

constexpr uint16_t kTargetsChunk = 0x0010;
constexpr uint16_t kNodeEntry = 0x0011;
constexpr uint16_t kObjectEntry = 0x0012;
constexpr uint16_t kLinksChunk = 0x0020;
constexpr uint16_t kLinkEntry = 0x0021;
constexpr uint16_t kBlockChunk = 0x0022;
constexpr uint16_t kRefsChunk = 0x0023;
constexpr uint16_t kOwnDataChunk = 0x0024;
constexpr uint16_t kMtlNameChunk = 0x0025;  // the name of a material or map
constexpr uint16_t kSettingsChunk = 0x0030;

uint64_t fnv1a(const uint8_t* p, size_t n) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Collects the objects, materials and maps reachable from the nodes, each once, in the order
// first met. Nodes are already in the table; parameter blocks are saved with their owner.
bool collect(ReferenceTarget* t, std::vector<ReferenceTarget*>& table, std::string* error) {
  if (!t || dynamic_cast<INode*>(t)) return true;
  if (std::find(table.begin(), table.end(), t) != table.end()) return true;
  if (!dynamic_cast<IParamBlock2*>(t)) {
    if (!theClassDirectory().find(t->SuperClassID(), t->ClassID()))
      return fail(error,
                  "cannot save an object of unregistered class \"" + t->GetClassName() + "\"");
    table.push_back(t);
  }
  for (int i = 0; i < t->NumRefs(); ++i)
    if (!collect(t->GetReference(i), table, error)) return false;
  return true;
}

void writeMatrix(ISave& s, const Matrix3& m) {
  for (int r = 0; r < 4; ++r) s.WriteValue(m.GetRow(r));
}

bool readMatrix(ILoad& l, Matrix3& m) {
  for (int r = 0; r < 4; ++r) {
    Point3 p;
    if (l.ReadValue(p) != IOResult::kOk) return false;
    m.SetRow(r, p);
  }
  return true;
}

}  // namespace

bool saveSceneToBytes(std::vector<uint8_t>& out, std::string* error) {
  Scene& scene = theScene();
  std::vector<ReferenceTarget*> table(scene.nodes().begin(), scene.nodes().end());
  for (INode* n : scene.nodes())
    if (!collect(n->GetObjectRef(), table, error) || !collect(n->GetMtl(), table, error))
      return false;

  ISave s;
  s.setTargetTable(table);
  s.BeginChunk(kTargetsChunk);
  for (ReferenceTarget* t : table) {
    if (auto* n = dynamic_cast<INode*>(t)) {
      s.BeginChunk(kNodeEntry);
      s.WriteValue(n->GetHandle());
      s.WriteString(n->GetName());
      s.WriteValue(uint8_t(n->Selected()));
      writeMatrix(s, n->GetNodeTM());
      writeMatrix(s, n->GetObjOffsetTM());
    } else {
      s.BeginChunk(kObjectEntry);
      s.WriteValue(t->SuperClassID());
      s.WriteValue(t->ClassID().PartA());
      s.WriteValue(t->ClassID().PartB());
    }
    s.EndChunk();
  }
  s.EndChunk();

  s.BeginChunk(kLinksChunk);
  for (ReferenceTarget* t : table) {
    s.BeginChunk(kLinkEntry);
    if (auto* n = dynamic_cast<INode*>(t)) {
      s.WriteValue(s.refIndex(n->GetObjectRef()));
      s.WriteValue(s.refIndex(n->GetMtl()));
    } else {
      // Parameter blocks by their id, every other reference slot by table index.
      std::vector<int32_t> refs(t->NumRefs(), -1);
      for (int i = 0; i < t->NumRefs(); ++i) {
        ReferenceTarget* r = t->GetReference(i);
        if (auto* block = dynamic_cast<IParamBlock2*>(r)) {
          s.BeginChunk(kBlockChunk);
          s.WriteValue(block->ID());
          if (block->Save(&s) != IOResult::kOk)
            return fail(error, "a parameter block failed to save");
          s.EndChunk();
        } else {
          refs[i] = s.refIndex(r);
        }
      }
      s.BeginChunk(kRefsChunk);
      s.WriteValue(uint32_t(refs.size()));
      for (int32_t r : refs) s.WriteValue(r);
      s.EndChunk();
      if (auto* m = dynamic_cast<MtlBase*>(t)) {
        s.BeginChunk(kMtlNameChunk);
        s.WriteString(m->GetName());
        s.EndChunk();
      }
      s.BeginChunk(kOwnDataChunk);
      if (t->Save(&s) != IOResult::kOk)
        return fail(error, "object \"" + t->GetClassName() + "\" failed to save");
      if (s.openChunks() != 3)
        return fail(error, "object \"" + t->GetClassName() + "\" left chunks open");
      s.EndChunk();
    }
    s.EndChunk();
  }
  s.EndChunk();

  s.BeginChunk(kSettingsChunk);
  s.WriteValue(GetCOREInterface()->GetTime());
  s.EndChunk();

  sceneFileFromPayload(s.bytes().data(), s.bytes().size(), out);
  return true;
}

void sceneFileFromPayload(const uint8_t* payload, size_t size, std::vector<uint8_t>& out) {
  uint64_t length = size;
  uint64_t hash = fnv1a(payload, size);
  out.assign(kPreambleBytes + size + 8, 0);
  uint8_t* p = out.data();
  std::memcpy(p, kMagic, sizeof kMagic);
  std::memcpy(p + 8, &kFormatVersion, 4);
  std::memcpy(p + 12, &length, 8);
  if (length) std::memcpy(p + kPreambleBytes, payload, length);
  std::memcpy(p + kPreambleBytes + length, &hash, 8);
}

namespace {

// Holds a reference to every object created while loading, so none is deleted half-way; when it
// goes, objects nothing else references (those of a failed load) go with it.
class LoadKeeper : public ReferenceMaker {
 public:
  void keep(ReferenceTarget* t) { linkRef(t); }
};

struct Loader {
  ILoad& in;
  Scene& scene;
  LoadKeeper& keeper;
  std::string* error;
  std::vector<ReferenceTarget*> table;
  TimeValue time = 0;

  bool damaged() { return fail(error, "scene file is damaged"); }

  bool targets() {
    IOResult r;
    while ((r = in.OpenChunk()) == IOResult::kOk) {
      if (in.CurChunkID() == kNodeEntry) {
        uint32_t handle;
        std::string name;
        uint8_t selected;
        Matrix3 tm, offset;
        if (in.ReadValue(handle) != IOResult::kOk || in.ReadString(name) != IOResult::kOk ||
            in.ReadValue(selected) != IOResult::kOk || !readMatrix(in, tm) ||
            !readMatrix(in, offset))
          return damaged();
        if (handle == 0 || scene.GetINodeByHandle(handle)) return damaged();
        INode* n = scene.createNodeWithHandle(handle, name);
        n->SetNodeTM(0, tm);
        n->SetObjOffsetTM(offset);
        if (selected) scene.SelectNode(n, false);
        table.push_back(n);
      } else if (in.CurChunkID() == kObjectEntry) {
        SClass_ID sc;
        uint32_t a, b;
        if (in.ReadValue(sc) != IOResult::kOk || in.ReadValue(a) != IOResult::kOk ||
            in.ReadValue(b) != IOResult::kOk)
          return damaged();
        ReferenceTarget* obj = theClassDirectory().create(sc, Class_ID(a, b), true);
        if (!obj) {
          char text[96];
          std::snprintf(text, sizeof text,
                        "scene file uses an unknown class (super class 0x%x, id 0x%08x 0x%08x)", sc,
                        a, b);
          return fail(error, text);
        }
        keeper.keep(obj);
        table.push_back(obj);
      } else {
        return damaged();
      }
      in.CloseChunk();
    }
    return r == IOResult::kEnd || damaged();
  }

  bool object(ReferenceTarget* t) {
    IOResult r;
    while ((r = in.OpenChunk()) == IOResult::kOk) {
      switch (in.CurChunkID()) {
        case kBlockChunk: {
          BlockId id;
          if (in.ReadValue(id) != IOResult::kOk) return damaged();
          // A block this build of the class no longer has is skipped.
          if (IParamBlock2* block = t->GetParamBlockByID(id))
            if (block->Load(&in) != IOResult::kOk) return damaged();
          break;
        }
        case kRefsChunk: {
          uint32_t n;
          if (in.ReadValue(n) != IOResult::kOk || n > in.remaining() / 4) return damaged();
          for (uint32_t i = 0; i < n; ++i) {
            int32_t index;
            if (in.ReadValue(index) != IOResult::kOk) return damaged();
            ReferenceTarget* target = in.refAt(index);
            if (index >= 0 && (!target || target == t)) return damaged();
            if (index < 0 || int(i) >= t->NumRefs()) continue;
            // A parameter block's slot is saved as the block itself, never by index; and a slot
            // that does not take the target (wrong kind) leaves the object unlike its file.
            if (dynamic_cast<IParamBlock2*>(t->GetReference(int(i)))) return damaged();
            t->ReplaceReference(int(i), target);
            if (t->GetReference(int(i)) != target) return damaged();
          }
          break;
        }
        case kMtlNameChunk: {
          std::string name;
          if (in.ReadString(name) != IOResult::kOk) return damaged();
          if (auto* m = dynamic_cast<MtlBase*>(t)) m->SetName(std::move(name));
          break;
        }
        case kOwnDataChunk:
          if (t->Load(&in) != IOResult::kOk)
            return fail(error, "object \"" + t->GetClassName() + "\" failed to load");
          break;
        default:
          return damaged();
      }
      in.CloseChunk();
    }
    return r == IOResult::kEnd || damaged();
  }

  bool links() {
    IOResult r;
    size_t k = 0;
    while ((r = in.OpenChunk()) == IOResult::kOk) {
      if (in.CurChunkID() != kLinkEntry || k >= table.size()) return damaged();
      ReferenceTarget* t = table[k++];
      if (auto* n = dynamic_cast<INode*>(t)) {
        int32_t obj, mtl;
        if (in.ReadValue(obj) != IOResult::kOk || in.ReadValue(mtl) != IOResult::kOk)
          return damaged();
        auto* o = dynamic_cast<Object*>(in.refAt(obj));
        auto* m = dynamic_cast<Mtl*>(in.refAt(mtl));
        if ((obj >= 0 && !o) || (mtl >= 0 && !m)) return damaged();
        n->SetObjectRef(o);
        n->SetMtl(m);
      } else if (!object(t)) {
        return false;
      }
      in.CloseChunk();
    }
    return r == IOResult::kEnd || damaged();
  }

  bool run() {
    bool seenTargets = false, seenLinks = false;
    IOResult r;
    while ((r = in.OpenChunk()) == IOResult::kOk) {
      switch (in.CurChunkID()) {
        case kTargetsChunk:
          if (seenTargets) return damaged();
          if (!targets()) return false;
          seenTargets = true;
          in.setTargetTable(table);
          break;
        case kLinksChunk:
          if (!seenTargets || seenLinks) return damaged();
          if (!links()) return false;
          seenLinks = true;
          break;
        case kSettingsChunk:
          if (in.ReadValue(time) != IOResult::kOk) return damaged();
          break;
        default:
          break;  // chunks of later versions
      }
      in.CloseChunk();
    }
    if (r != IOResult::kEnd || !seenTargets || !seenLinks) return damaged();
    return true;
  }
};

}  // namespace

bool loadSceneFromBytes(const uint8_t* data, size_t size, std::string* error,
                        std::vector<std::string>* clamped, std::vector<std::string>* dropped) {
  if (error) error->clear();
  if (clamped) clamped->clear();
  if (dropped) dropped->clear();
  if (size < kPreambleBytes + 8 || std::memcmp(data, kMagic, sizeof kMagic) != 0)
    return fail(error, "not a geolume scene file");
  uint32_t version;
  uint64_t length, hash;
  std::memcpy(&version, data + 8, 4);
  std::memcpy(&length, data + 12, 8);
  if (version != kFormatVersion) return fail(error, "scene file of an unsupported version");
  if (length != size - kPreambleBytes - 8) return fail(error, "scene file is cut short or damaged");
  const uint8_t* payload = data + kPreambleBytes;
  std::memcpy(&hash, payload + length, 8);
  if (hash != fnv1a(payload, length)) return fail(error, "scene file is damaged (checksum)");

  ILoad in(payload, length);
  bool ok;
  {
    Scene loaded;
    LoadKeeper keeper;
    Loader loader{in, loaded, keeper, error, {}, 0};
    // Loading must not leave restore records behind.
    theHold().Suspend();
    ok = loader.run();
    theHold().Resume();
    if (ok) {
      theScene().takeNodesFrom(loaded);
      GetCOREInterface()->SetTime(loader.time);
      if (clamped) *clamped = in.clamped();
      if (dropped) *dropped = in.dropped();
    }
  }
  return ok;
}

bool loadScene(const std::string& path, std::string* error, std::vector<std::string>* clamped,
               std::vector<std::string>* dropped) {
  std::string bytes, reason;
  if (!host::readInputFile(path, kMaxSceneBytes, bytes, reason)) return fail(error, reason);
  // Maps the scene names relative to its own folder are read from there (a failed load leaves
  // the folder of the scene that stays).
  const std::string before = sceneFolder();
  const std::string folder = std::filesystem::path(path).parent_path().string();
  setSceneFolder(folder.empty() ? "." : folder);
  const bool ok = loadSceneFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                     error, clamped, dropped);
  if (!ok) setSceneFolder(before);
  return ok;
}
