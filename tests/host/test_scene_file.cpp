// Scene files: a save and load round trip brings back nodes, transforms, selection, materials,
// parameter values with keys and references, and each object's own chunks; a damaged, cut short
// or foreign file fails with an error and leaves the scene exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "host/core.h"
#include "host/scene_file.h"
#include "io/atomic_write.h"
#include "test_classes.h"

using namespace hosttest;

namespace {

std::string nodeName(INode* n) {
  return n ? n->GetName() : "-";
}

// Everything the file is meant to keep, as text, so two scenes compare with one EXPECT_EQ.
std::string describeScene() {
  std::ostringstream s;
  s << "time " << GetCOREInterface()->GetTime() << "\n";
  for (INode* n : theScene().nodes()) {
    s << "node " << n->GetHandle() << " " << n->GetName() << " sel=" << n->Selected();
    for (int r = 0; r < 4; ++r) {
      Point3 p = n->GetNodeTM().GetRow(r), q = n->GetObjOffsetTM().GetRow(r);
      s << " [" << p.x << "," << p.y << "," << p.z << "|" << q.x << "," << q.y << "," << q.z << "]";
    }
    if (auto* m = dynamic_cast<TestMtl*>(n->GetMtl()))
      s << " mtl=" << m->GetClassName() << (m->map ? "+map" : "");
    if (auto* obj = dynamic_cast<TestObject*>(n->GetObjectRef())) {
      IParamBlock2* pb = obj->pblock;
      s << " obj w@0=" << pb->GetFloat(kWidth, 0) << " w@80=" << pb->GetFloat(kWidth, 80)
        << " keys=" << pb->NumKeys(kWidth) << " count=" << pb->GetInt(kCount)
        << " on=" << pb->GetBool(kOn) << " tint@50=" << pb->GetColor(kTint, 50).g
        << " target=" << nodeName(pb->GetINode(kTarget))
        << " link=" << nodeName(pb->GetINode(kLink))
        << " map=" << (pb->GetTexmap(kMap) ? pb->GetTexmap(kMap)->GetClassName() : "-")
        << " items=";
      for (int i = 0; i < pb->Count(kItems); ++i)
        s << nodeName(pb->GetINode(kItems, 0, nullptr, i)) << ",";
      s << " data=";
      for (float v : obj->data) s << v << ",";
    }
    s << "\n";
  }
  return s.str();
}

class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override { resetHost(); }
  void TearDown() override {
    theScene().clear();
    GetCOREInterface()->SetTime(0);
    GetCOREInterface()->SetAnimateMode(false);
  }

  // Two objects that reference each other's nodes, a map, a material, keys and own data.
  void buildScene() {
    auto* a = new TestObject();
    auto* b = new TestObject();
    INode* na = theScene().CreateObjectNode(a, "Terrain");
    INode* nb = theScene().CreateObjectNode(b, "Terrain");  // becomes Terrain001
    INode* empty = theScene().CreateObjectNode(nullptr, "Helper");
    Matrix3 tm = RotateZMatrix(0.5f);
    tm.SetTrans({10, -20, 30});
    na->SetNodeTM(0, tm);
    nb->SetObjOffsetTM(ScaleMatrix({2, 2, 2}));
    theScene().SelectNode(nb);
    GetCOREInterface()->SetAnimateMode(true);
    a->pblock->SetValue(kWidth, 0, 1.0f);
    a->pblock->SetValue(kWidth, 160, 3.0f);
    a->pblock->SetValue(kTint, 100, Color{0, 1, 0});
    GetCOREInterface()->SetAnimateMode(false);
    a->pblock->SetValue(kCount, 0, 9);
    a->pblock->SetValue(kOn, 0, 0);
    a->pblock->SetValue(kTarget, 0, nb);
    a->pblock->SetValue(kLink, 0, empty);
    a->pblock->SetValue(kMap, 0, new TestMap());
    a->pblock->Append(kItems, empty);
    a->pblock->Append(kItems, nb);
    a->data = {1.5f, -2.0f, 0.0f, 1e30f};
    b->pblock->SetValue(kTarget, 0, na);
    auto* mtl = new TestMtl();
    mtl->SetSubTexmap(0, new TestMap());
    na->SetMtl(mtl);
    nb->SetMtl(mtl);
    GetCOREInterface()->SetTime(480);
  }
};

TEST_F(SceneFileTest, RoundTripRestoresTheScene) {
  buildScene();
  std::string before = describeScene();
  ASSERT_NE(before.find("Terrain001"), std::string::npos);
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(saveSceneToBytes(bytes, &error)) << error;

  theScene().clear();
  GetCOREInterface()->SetTime(0);
  ASSERT_TRUE(loadSceneFromBytes(bytes.data(), bytes.size(), &error)) << error;
  EXPECT_EQ(describeScene(), before);
  EXPECT_EQ(theHold().undoCount(), 0);

  // The two nodes share one material again, and new nodes never reuse a loaded handle.
  EXPECT_EQ(theScene().GetNode(0)->GetMtl(), theScene().GetNode(1)->GetMtl());
  uint32_t maxHandle = 0;
  for (INode* n : theScene().nodes()) maxHandle = std::max(maxHandle, n->GetHandle());
  EXPECT_GT(theScene().CreateObjectNode(nullptr, "new")->GetHandle(), maxHandle);

  // Saving the loaded scene gives the same bytes.
  theScene().DeleteNode(theScene().GetINodeByName("new"));
  std::vector<uint8_t> again;
  ASSERT_TRUE(saveSceneToBytes(again, &error)) << error;
  EXPECT_EQ(again, bytes);
}

TEST_F(SceneFileTest, LoadReplacesTheCurrentScene) {
  buildScene();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(saveSceneToBytes(bytes));
  theScene().CreateObjectNode(new TestObject(), "Extra");
  ASSERT_TRUE(loadSceneFromBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(theScene().GetINodeByName("Extra"), nullptr);
  EXPECT_EQ(theScene().NodeCount(), 3);
}

TEST_F(SceneFileTest, DamagedFilesFailAndChangeNothing) {
  buildScene();
  std::vector<uint8_t> good;
  ASSERT_TRUE(saveSceneToBytes(good));
  // A different scene is current while the bad files are tried.
  theScene().clear();
  auto* current = new TestObject();
  current->data = {7};
  theScene().CreateObjectNode(current, "Current");
  theHold().Begin();
  current->pblock->SetValue(kCount, 0, 2);
  theHold().Accept("Edit");
  std::string before = describeScene();

  std::vector<std::vector<uint8_t>> bad;
  for (size_t len : {size_t(0), size_t(7), size_t(20), good.size() / 2, good.size() - 1})
    bad.emplace_back(good.begin(), good.begin() + len);
  for (size_t pos :
       {size_t(2), size_t(9), size_t(14), size_t(30), good.size() / 2, good.size() - 3}) {
    bad.push_back(good);
    bad.back()[pos] ^= 0x5a;
  }
  bad.push_back(good);
  bad.back().push_back(0);  // trailing byte
  for (size_t i = 0; i < bad.size(); ++i) {
    std::string error;
    EXPECT_FALSE(loadSceneFromBytes(bad[i].data(), bad[i].size(), &error)) << "case " << i;
    EXPECT_FALSE(error.empty()) << "case " << i;
    EXPECT_EQ(describeScene(), before) << "case " << i;
  }
  EXPECT_EQ(theHold().undoCount(), 1);
}

// The frame sceneFileFromPayload puts around a payload is the saver's own, and a payload that
// is changed and framed again passes the file checks (it fails, if at all, in the chunks).
TEST_F(SceneFileTest, FramedPayloadIsTheSavedFile) {
  buildScene();
  std::vector<uint8_t> good;
  ASSERT_TRUE(saveSceneToBytes(good));
  const std::vector<uint8_t> payload(good.begin() + 20, good.end() - 8);
  std::vector<uint8_t> framed;
  sceneFileFromPayload(payload.data(), payload.size(), framed);
  EXPECT_EQ(framed, good);

  const std::string saved = describeScene();
  const struct {
    size_t drop;  // bytes cut from the payload's end
    bool loads;
  } cases[] = {{0, true}, {1, false}, {payload.size(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drop);
    theScene().clear();
    sceneFileFromPayload(payload.data(), payload.size() - c.drop, framed);
    ASSERT_EQ(framed.size(), payload.size() - c.drop + 28);
    std::string error;
    EXPECT_EQ(loadSceneFromBytes(framed.data(), framed.size(), &error), c.loads) << error;
    if (c.loads) {
      EXPECT_EQ(describeScene(), saved);
    } else {
      EXPECT_EQ(error, "scene file is damaged");
    }
  }
}

// A file whose checksum is right but whose chunks are not: the chunk reader still refuses it.
TEST_F(SceneFileTest, StructurallyBrokenPayloadFails) {
  auto wrap = [](const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f = {'G', 'E', 'O', 'L', 'U', 'M', 'E', 'S', 1, 0, 0, 0};
    uint64_t n = payload.size();
    f.insert(f.end(), reinterpret_cast<uint8_t*>(&n), reinterpret_cast<uint8_t*>(&n) + 8);
    f.insert(f.end(), payload.begin(), payload.end());
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : payload) h = (h ^ b) * 0x100000001b3ull;
    f.insert(f.end(), reinterpret_cast<uint8_t*>(&h), reinterpret_cast<uint8_t*>(&h) + 8);
    return f;
  };
  ISave empty;
  std::vector<std::vector<uint8_t>> payloads;
  payloads.push_back(empty.bytes());  // no targets, no links
  {
    ISave s;  // object entry cut short inside its chunk
    s.BeginChunk(0x0010);
    s.BeginChunk(0x0012);
    s.WriteValue(uint32_t(kGeomObjectClassId));
    s.EndChunk();
    s.EndChunk();
    s.BeginChunk(0x0020);
    s.EndChunk();
    payloads.push_back(s.bytes());
  }
  {
    ISave s;  // a chunk claiming more bytes than the file holds
    s.BeginChunk(0x0010);
    s.EndChunk();
    std::vector<uint8_t> b = s.bytes();
    b[2] = 0xff;
    payloads.push_back(b);
  }
  theScene().CreateObjectNode(nullptr, "Keep");
  for (const auto& p : payloads) {
    std::vector<uint8_t> f = wrap(p);
    std::string error;
    EXPECT_FALSE(loadSceneFromBytes(f.data(), f.size(), &error));
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(theScene().NodeCount(), 1);
    EXPECT_EQ(theScene().GetNode(0)->GetName(), "Keep");
  }
}

// A file with a right checksum whose reference list puts a saved target into the slot of the
// object's parameter block, or makes the object reference itself: refused, scene unchanged.
TEST_F(SceneFileTest, ReferenceListCannotReplaceTheParameterBlock) {
  auto* obj = new TestObject();
  theScene().CreateObjectNode(obj, "Terrain");
  obj->pblock->SetValue(kMap, 0, new TestMap());
  std::vector<uint8_t> good;
  ASSERT_TRUE(saveSceneToBytes(good));
  // Target table: node 0, object 1, map 2. The object's reference list is one slot (its block,
  // written as -1): chunk 0x0023 of 8 bytes, count 1, index -1.
  const uint8_t refs[] = {0x23, 0, 8, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  auto at = std::search(good.begin() + 20, good.end() - 8, std::begin(refs), std::end(refs));
  ASSERT_NE(at, good.end() - 8);
  const size_t indexPos = size_t(at - good.begin()) + 14;
  theScene().clear();
  theScene().CreateObjectNode(nullptr, "Keep");
  for (int32_t index : {0, 1, 2}) {
    SCOPED_TRACE(index);
    std::vector<uint8_t> bad = good;
    std::memcpy(bad.data() + indexPos, &index, 4);
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 20; i < bad.size() - 8; ++i) h = (h ^ bad[i]) * 0x100000001b3ull;
    std::memcpy(bad.data() + bad.size() - 8, &h, 8);
    std::string error;
    EXPECT_FALSE(loadSceneFromBytes(bad.data(), bad.size(), &error));
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(theScene().NodeCount(), 1);
    EXPECT_EQ(theScene().GetNode(0)->GetName(), "Keep");
  }
  std::string error;
  EXPECT_TRUE(loadSceneFromBytes(good.data(), good.size(), &error)) << error;
}

// Every single damaged byte of the payload, with the checksum made right again so the chunk
// reader and the loaders see it: each file either loads or fails with an error and leaves the
// current scene as it was (the sanitizer build also watches for reads out of bounds).
TEST_F(SceneFileTest, EveryRehashedByteFlipLoadsOrFailsCleanly) {
  buildScene();
  std::vector<uint8_t> good;
  ASSERT_TRUE(saveSceneToBytes(good));
  auto makeCurrent = [] {
    theScene().clear();
    auto* current = new TestObject();
    current->data = {7};
    theScene().CreateObjectNode(current, "Current");
    GetCOREInterface()->SetTime(0);
    return describeScene();
  };
  std::string before = makeCurrent();
  const size_t payloadEnd = good.size() - 8;
  int failed = 0;
  for (size_t pos = 20; pos < payloadEnd; ++pos) {
    std::vector<uint8_t> bad = good;
    bad[pos] ^= 0xff;
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 20; i < payloadEnd; ++i) h = (h ^ bad[i]) * 0x100000001b3ull;
    std::memcpy(bad.data() + payloadEnd, &h, 8);
    std::string error;
    if (loadSceneFromBytes(bad.data(), bad.size(), &error)) {
      before = makeCurrent();
      continue;
    }
    ++failed;
    EXPECT_FALSE(error.empty()) << "byte " << pos;
    EXPECT_EQ(describeScene(), before) << "byte " << pos;
  }
  EXPECT_GT(failed, 0);
}

TEST_F(SceneFileTest, UnknownClassFailsToLoad) {
  buildScene();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(saveSceneToBytes(bytes));
  theScene().clear();
  theClassDirectory().removeClass(testMapDesc());
  TestMap::destroyed = 0;
  std::string error;
  EXPECT_FALSE(loadSceneFromBytes(bytes.data(), bytes.size(), &error));
  EXPECT_NE(error.find("unknown class"), std::string::npos) << error;
  EXPECT_EQ(theScene().NodeCount(), 0);
  theClassDirectory().addClass(testMapDesc());
}

TEST_F(SceneFileTest, ObjectOfAnUnregisteredClassIsNotSaved) {
  class Stray : public GeomObject {
    Class_ID ClassID() override { return {0x99, 0x99}; }
  };
  theScene().CreateObjectNode(new Stray(), "stray");
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(saveSceneToBytes(bytes, &error));
  EXPECT_FALSE(error.empty());
}

// The scene's bytes written as an application writes them (io's atomic write) load back from the
// file; a missing file fails and leaves the scene as it was.
TEST_F(SceneFileTest, FileSavedWholeLoadsBack) {
  buildScene();
  std::string dir = ::testing::TempDir();
  std::string path = dir + "/scene_file_test.scene";
  std::string error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(saveSceneToBytes(bytes, &error)) << error;
  geolume::io::writeFileAtomic(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::string before = describeScene();
  theScene().clear();
  ASSERT_TRUE(loadScene(path, &error)) << error;
  EXPECT_EQ(describeScene(), before);
  EXPECT_FALSE(loadScene(dir + "/missing.scene", &error));
  EXPECT_EQ(error, "no such file");
  EXPECT_EQ(describeScene(), before);
  std::remove(path.c_str());
}

}  // namespace
