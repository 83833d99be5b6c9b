// Parameter block storage, undo and persistence. Each parameter has one slot; reference-holding
// slots (nodes, maps, node lists) are numbered in parameter order for the reference interface.
// Undo records snapshot a whole slot and hold their own references to the targets in it, so a
// map replaced in the block stays alive while an undo step can bring it back.
#include "host/param_block.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

#include "host/chunk_io.h"
#include "host/class_desc.h"
#include "host/core.h"
#include "host/hold.h"
#include "host/node.h"
#include "host/scene.h"
#include "host/texmap.h"

namespace {

constexpr uint16_t kParamChunk = 0x0001;

bool holdsRef(const ParamDef& d) {
  return d.type == ParamType::kTexmap ||
         (d.type == ParamType::kNode && !(d.flags & kParamNoReference));
}

bool compatible(ParamType stored, ParamType asked) {
  auto intLike = [](ParamType t) { return t == ParamType::kInt || t == ParamType::kBool; };
  return stored == asked || (intLike(stored) && intLike(asked));
}

ParamBlockDesc2::UiRedrawHook& uiHook() {
  static ParamBlockDesc2::UiRedrawHook hook = nullptr;
  return hook;
}

}  // namespace

ParamBlockDesc2::ParamBlockDesc2(BlockId id, std::string internalName, ClassDesc2* owner,
                                 uint32_t flags, int refNo, std::vector<RolloutDef> rollouts,
                                 std::vector<ParamDef> params)
    : id_(id),
      internalName_(std::move(internalName)),
      owner_(owner),
      flags_(flags),
      refNo_(refNo),
      rollouts_(std::move(rollouts)),
      params_(std::move(params)) {
  for (size_t i = 0; i < params_.size(); ++i)
    for (size_t j = 0; j < i; ++j) assert(params_[i].id != params_[j].id);
  if (owner_) owner_->AddParamBlockDesc(this);
}

const ParamDef* ParamBlockDesc2::GetParamDef(ParamId id) const {
  int i = IndexOf(id);
  return i < 0 ? nullptr : &params_[i];
}

const ParamDef* ParamBlockDesc2::FindParam(std::string_view name) const {
  for (const ParamDef& d : params_)
    if (d.name == name) return &d;
  return nullptr;
}

int ParamBlockDesc2::IndexOf(ParamId id) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].id == id) return int(i);
  return -1;
}

void ParamBlockDesc2::InvalidateUI(ParamId id) const {
  if (uiHook()) uiHook()(*this, id);
}

void ParamBlockDesc2::setUiRedrawHook(UiRedrawHook hook) {
  uiHook() = hook;
}

// Undo record of one parameter: the slot before the edit and, once undone, the slot after it.
class ParamRestore : public RestoreObj, public ReferenceMaker {
 public:
  ParamRestore(IParamBlock2* block, int index) : block_(block), index_(index) {
    before_ = block->slots_[index];
    keepAlive(before_);
  }
  void Restore(bool isUndo) override {
    if (isUndo && !haveAfter_) {
      after_ = block_->slots_[index_];
      keepAlive(after_);
      haveAfter_ = true;
    }
    block_->assignSlot(index_, before_);
    block_->changed(block_->desc_->ParamByIndex(index_).id);
  }
  void Redo() override {
    if (!haveAfter_) return;
    block_->assignSlot(index_, after_);
    block_->changed(block_->desc_->ParamByIndex(index_).id);
  }
  std::string Description() override {
    return "parameter " + block_->desc_->ParamByIndex(index_).name;
  }
  ReferenceTarget* Owner() override { return block_; }

  RefResult NotifyRefChanged(const Interval&, ReferenceTarget* target, PartID&,
                             RefMessage message) override {
    if (message == RefMessage::kTargetDeleted)
      for (IParamBlock2::Slot* s : {&before_, &after_}) {
        if (s->ref == target) s->ref = nullptr;
        std::replace_if(
            s->nodes.begin(), s->nodes.end(),
            [target](INode* n) { return static_cast<ReferenceTarget*>(n) == target; }, nullptr);
      }
    return RefResult::kStop;
  }

 private:
  void keepAlive(const IParamBlock2::Slot& s) {
    linkRef(s.ref);
    for (INode* n : s.nodes) linkRef(n);
  }
  IParamBlock2* block_;
  int index_;
  IParamBlock2::Slot before_, after_;
  bool haveAfter_ = false;
};

IParamBlock2::IParamBlock2(const ParamBlockDesc2* desc) : desc_(desc) {
  slots_.resize(desc->Count());
  for (int i = 0; i < desc->Count(); ++i) {
    const ParamDef& d = desc->ParamByIndex(i);
    slots_[i].f = d.fdef;
    slots_[i].i = d.idef;
    slots_[i].c = d.cdef;
  }
}

IParamBlock2::~IParamBlock2() = default;

ReferenceMaker* IParamBlock2::GetOwner() const {
  return dependents().empty() ? nullptr : dependents().front();
}

SClass_ID IParamBlock2::SuperClassID() {
  return kParamBlock2ClassId;
}

IParamBlock2::Slot* IParamBlock2::slotFor(ParamId id, ParamType type, int* index) {
  int i = desc_->IndexOf(id);
  if (i < 0 || !compatible(desc_->ParamByIndex(i).type, type)) return nullptr;
  if (index) *index = i;
  return &slots_[i];
}

const IParamBlock2::Slot* IParamBlock2::slotFor(ParamId id, ParamType type) const {
  return const_cast<IParamBlock2*>(this)->slotFor(id, type);
}

float IParamBlock2::GetFloat(ParamId id, TimeValue t, Interval* valid) const {
  const Slot* s = slotFor(id, ParamType::kFloat);
  if (!s) return 0;
  return s->fkeys.empty() ? s->f : s->fkeys.value(t, valid);
}

int IParamBlock2::GetInt(ParamId id, TimeValue, Interval*) const {
  const Slot* s = slotFor(id, ParamType::kInt);
  return s ? s->i : 0;
}

bool IParamBlock2::GetBool(ParamId id, TimeValue t, Interval* valid) const {
  return GetInt(id, t, valid) != 0;
}

Color IParamBlock2::GetColor(ParamId id, TimeValue t, Interval* valid) const {
  const Slot* s = slotFor(id, ParamType::kColor);
  if (!s) return {};
  return s->ckeys.empty() ? s->c : s->ckeys.value(t, valid);
}

INode* IParamBlock2::GetINode(ParamId id, TimeValue, Interval*, int tabIndex) const {
  int i = desc_->IndexOf(id);
  if (i < 0) return nullptr;
  const ParamDef& d = desc_->ParamByIndex(i);
  const Slot& s = slots_[i];
  if (d.type == ParamType::kNodeList)
    return tabIndex >= 0 && size_t(tabIndex) < s.nodes.size() ? s.nodes[tabIndex] : nullptr;
  if (d.type != ParamType::kNode) return nullptr;
  if (d.flags & kParamNoReference)
    return s.handle ? theScene().GetINodeByHandle(s.handle) : nullptr;
  return static_cast<INode*>(s.ref);
}

Texmap* IParamBlock2::GetTexmap(ParamId id, TimeValue, Interval*) const {
  const Slot* s = slotFor(id, ParamType::kTexmap);
  return s ? static_cast<Texmap*>(s->ref) : nullptr;
}

int IParamBlock2::Count(ParamId id) const {
  const Slot* s = slotFor(id, ParamType::kNodeList);
  return s ? int(s->nodes.size()) : 0;
}

int IParamBlock2::NumKeys(ParamId id) const {
  int i = desc_->IndexOf(id);
  if (i < 0) return 0;
  return std::max(slots_[i].fkeys.size(), slots_[i].ckeys.size());
}

void IParamBlock2::hold(int index) {
  if (theHold().Holding()) theHold().Put(new ParamRestore(this, index));
}

void IParamBlock2::changed(ParamId id) {
  lastNotify_ = id;
  NotifyDependents(Interval::Forever(), kPartAll, RefMessage::kChange);
}

bool IParamBlock2::validate(const ParamDef& def, const PB2Value& v) const {
  return !def.validator || def.validator->Validate(v);
}

bool IParamBlock2::SetValue(ParamId id, TimeValue t, float v) {
  int i;
  Slot* s = slotFor(id, ParamType::kFloat, &i);
  if (!s) return false;
  hold(i);
  if (desc_->ParamByIndex(i).animatable() &&
      (!s->fkeys.empty() || GetCOREInterface()->IsAnimating())) {
    if (s->fkeys.empty() && t != 0) s->fkeys.setKey(0, s->f);
    s->fkeys.setKey(t, v);
  } else {
    s->f = v;
  }
  changed(id);
  return true;
}

bool IParamBlock2::SetValue(ParamId id, TimeValue, int v) {
  int i;
  Slot* s = slotFor(id, ParamType::kInt, &i);
  if (!s) return false;
  if (desc_->ParamByIndex(i).type == ParamType::kBool) v = v != 0;
  hold(i);
  s->i = v;
  changed(id);
  return true;
}

bool IParamBlock2::SetValue(ParamId id, TimeValue t, const Color& v) {
  int i;
  Slot* s = slotFor(id, ParamType::kColor, &i);
  if (!s) return false;
  hold(i);
  if (desc_->ParamByIndex(i).animatable() &&
      (!s->ckeys.empty() || GetCOREInterface()->IsAnimating())) {
    if (s->ckeys.empty() && t != 0) s->ckeys.setKey(0, s->c);
    s->ckeys.setKey(t, v);
  } else {
    s->c = v;
  }
  changed(id);
  return true;
}

bool IParamBlock2::SetValue(ParamId id, TimeValue, INode* node, int tabIndex) {
  int i = desc_->IndexOf(id);
  if (i < 0) return false;
  const ParamDef& d = desc_->ParamByIndex(i);
  if (d.type != ParamType::kNode && d.type != ParamType::kNodeList) return false;
  PB2Value v;
  v.node = node;
  if (!validate(d, v)) return false;
  Slot next = slots_[i];
  if (d.type == ParamType::kNodeList) {
    if (tabIndex < 0 || size_t(tabIndex) >= next.nodes.size()) return false;
    next.nodes[tabIndex] = node;
  } else if (d.flags & kParamNoReference) {
    next.handle = node ? node->GetHandle() : 0;
  } else {
    next.ref = node;
  }
  hold(i);
  assignSlot(i, next);
  changed(id);
  return true;
}

bool IParamBlock2::SetValue(ParamId id, TimeValue, Texmap* map) {
  int i;
  if (!slotFor(id, ParamType::kTexmap, &i)) return false;
  PB2Value v;
  v.map = map;
  if (!validate(desc_->ParamByIndex(i), v)) return false;
  Slot next = slots_[i];
  next.ref = map;
  hold(i);
  assignSlot(i, next);
  changed(id);
  return true;
}

bool IParamBlock2::Append(ParamId id, INode* node) {
  int i;
  if (!slotFor(id, ParamType::kNodeList, &i)) return false;
  PB2Value v;
  v.node = node;
  if (!validate(desc_->ParamByIndex(i), v)) return false;
  Slot next = slots_[i];
  next.nodes.push_back(node);
  hold(i);
  assignSlot(i, next);
  changed(id);
  return true;
}

bool IParamBlock2::Delete(ParamId id, int start, int count) {
  int i;
  Slot* s = slotFor(id, ParamType::kNodeList, &i);
  if (!s || start < 0 || count < 0 || size_t(start) + size_t(count) > s->nodes.size()) return false;
  Slot next = *s;
  next.nodes.erase(next.nodes.begin() + start, next.nodes.begin() + start + count);
  hold(i);
  assignSlot(i, next);
  changed(id);
  return true;
}

bool IParamBlock2::SetCount(ParamId id, int count) {
  int i;
  Slot* s = slotFor(id, ParamType::kNodeList, &i);
  if (!s || count < 0) return false;
  Slot next = *s;
  next.nodes.resize(count, nullptr);
  hold(i);
  assignSlot(i, next);
  changed(id);
  return true;
}

void IParamBlock2::assignSlot(int index, const Slot& state) {
  Slot& s = slots_[index];
  // Take the new references before dropping the old ones, so a target in both survives.
  linkRef(state.ref);
  for (INode* n : state.nodes) linkRef(n);
  ReferenceTarget* oldRef = s.ref;
  std::vector<INode*> oldNodes = s.nodes;
  s = state;
  unlinkRef(oldRef);
  for (INode* n : oldNodes) unlinkRef(n);
}

int IParamBlock2::NumRefs() {
  int n = 0;
  for (int i = 0; i < desc_->Count(); ++i) {
    const ParamDef& d = desc_->ParamByIndex(i);
    if (holdsRef(d)) ++n;
    if (d.type == ParamType::kNodeList) n += int(slots_[i].nodes.size());
  }
  return n;
}

ReferenceTarget* IParamBlock2::GetReference(int r) {
  for (int i = 0; i < desc_->Count(); ++i) {
    const ParamDef& d = desc_->ParamByIndex(i);
    if (holdsRef(d) && r-- == 0) return slots_[i].ref;
    if (d.type == ParamType::kNodeList) {
      if (size_t(r) < slots_[i].nodes.size()) return slots_[i].nodes[r];
      r -= int(slots_[i].nodes.size());
    }
  }
  return nullptr;
}

void IParamBlock2::SetReference(int r, ReferenceTarget* target) {
  for (int i = 0; i < desc_->Count(); ++i) {
    const ParamDef& d = desc_->ParamByIndex(i);
    if (holdsRef(d) && r-- == 0) {
      slots_[i].ref = target;
      return;
    }
    if (d.type == ParamType::kNodeList) {
      if (size_t(r) < slots_[i].nodes.size()) {
        slots_[i].nodes[r] = static_cast<INode*>(target);
        return;
      }
      r -= int(slots_[i].nodes.size());
    }
  }
}

RefResult IParamBlock2::NotifyRefChanged(const Interval&, ReferenceTarget* target, PartID&,
                                         RefMessage message) {
  for (int i = 0; i < desc_->Count(); ++i) {
    const Slot& s = slots_[i];
    if (s.ref == target || std::find(s.nodes.begin(), s.nodes.end(), target) != s.nodes.end()) {
      lastNotify_ = desc_->ParamByIndex(i).id;
      break;
    }
  }
  // A dying node or map empties its parameter before the owner hears of it as a change, so the
  // owner never reads a half-destroyed target (the reference bookkeeping goes right after).
  if (message == RefMessage::kTargetDeleted) {
    for (Slot& s : slots_) {
      if (s.ref == target) s.ref = nullptr;
      std::replace_if(
          s.nodes.begin(), s.nodes.end(),
          [target](INode* n) { return static_cast<ReferenceTarget*>(n) == target; }, nullptr);
    }
    NotifyDependents(Interval::Forever(), kPartAll, RefMessage::kChange);
  }
  return message == RefMessage::kChange ? RefResult::kSucceed : RefResult::kStop;
}

ReferenceTarget* IParamBlock2::Clone(RemapDir& remap) {
  auto* copy = new IParamBlock2(desc_);
  for (int i = 0; i < desc_->Count(); ++i) {
    Slot s = slots_[i];
    if (desc_->ParamByIndex(i).type == ParamType::kTexmap) s.ref = remap.CloneRef(s.ref);
    copy->assignSlot(i, s);
  }
  BaseClone(this, copy, remap);
  return copy;
}

IOResult IParamBlock2::Save(ISave* isave) {
  for (int i = 0; i < desc_->Count(); ++i) {
    const ParamDef& d = desc_->ParamByIndex(i);
    const Slot& s = slots_[i];
    isave->BeginChunk(kParamChunk);
    isave->WriteValue(d.id);
    isave->WriteValue(uint8_t(d.type));
    switch (d.type) {
      case ParamType::kFloat:
        isave->WriteValue(s.f);
        isave->WriteValue(uint32_t(s.fkeys.size()));
        for (const auto& k : s.fkeys.keys()) {
          isave->WriteValue(k.time);
          isave->WriteValue(k.value);
        }
        break;
      case ParamType::kInt:
      case ParamType::kBool:
        isave->WriteValue(int32_t(s.i));
        break;
      case ParamType::kColor:
        isave->WriteValue(s.c);
        isave->WriteValue(uint32_t(s.ckeys.size()));
        for (const auto& k : s.ckeys.keys()) {
          isave->WriteValue(k.time);
          isave->WriteValue(k.value);
        }
        break;
      case ParamType::kNode:
        isave->WriteValue(isave->refIndex(GetINode(d.id)));
        break;
      case ParamType::kTexmap:
        isave->WriteValue(isave->refIndex(s.ref));
        break;
      case ParamType::kNodeList:
        isave->WriteValue(uint32_t(s.nodes.size()));
        for (INode* n : s.nodes) isave->WriteValue(isave->refIndex(n));
        break;
    }
    isave->EndChunk();
  }
  return IOResult::kOk;
}

namespace {

template <typename V>
bool readKeys(ILoad* iload, KeyTrack<V>& track) {
  uint32_t n = 0;
  if (iload->ReadValue(n) != IOResult::kOk) return false;
  if (n > iload->remaining() / (sizeof(TimeValue) + sizeof(V))) return false;
  std::vector<Key<V>> keys(n);
  for (auto& k : keys)
    if (iload->ReadValue(k.time) != IOResult::kOk || iload->ReadValue(k.value) != IOResult::kOk)
      return false;
  track.assign(std::move(keys));
  return true;
}

// A loaded float in the parameter's range; NaN becomes the default. True when it changed.
bool clampLoaded(const ParamDef& d, float& v) {
  const float in = v;
  if (std::isnan(v)) v = d.fdef;
  v = std::min(std::max(v, d.fmin), d.fmax);
  return std::bit_cast<uint32_t>(v) != std::bit_cast<uint32_t>(in);
}

bool clampLoaded(const ParamDef& d, int& v) {
  const int in = v;
  v = std::min(std::max(v, d.imin), d.imax);
  return v != in;
}

// Colours have no range; a component that is not a number takes the default's.
bool clampLoaded(const ParamDef& d, Color& c) {
  bool changed = false;
  float* parts[] = {&c.r, &c.g, &c.b};
  const float defs[] = {d.cdef.r, d.cdef.g, d.cdef.b};
  for (int k = 0; k < 3; ++k)
    if (std::isnan(*parts[k])) {
      *parts[k] = defs[k];
      changed = true;
    }
  return changed;
}

template <typename V>
bool clampKeys(const ParamDef& d, KeyTrack<V>& track) {
  if (track.keys().empty()) return false;
  std::vector<Key<V>> keys = track.keys();
  bool changed = false;
  for (auto& k : keys) changed = clampLoaded(d, k.value) || changed;
  if (changed) track.assign(std::move(keys));
  return changed;
}

}  // namespace

IOResult IParamBlock2::Load(ILoad* iload) {
  IOResult r;
  while ((r = iload->OpenChunk()) == IOResult::kOk) {
    if (iload->CurChunkID() == kParamChunk) {
      ParamId id;
      uint8_t type;
      if (iload->ReadValue(id) != IOResult::kOk || iload->ReadValue(type) != IOResult::kOk)
        return IOResult::kError;
      int i = desc_->IndexOf(id);
      // A parameter this build does not have, or of another type, is skipped.
      if (i >= 0 && uint8_t(desc_->ParamByIndex(i).type) == type) {
        const ParamDef& d = desc_->ParamByIndex(i);
        Slot s = slots_[i];
        bool ok = true;
        int32_t ref = -1;
        switch (d.type) {
          case ParamType::kFloat:
            ok = iload->ReadValue(s.f) == IOResult::kOk && readKeys(iload, s.fkeys);
            break;
          case ParamType::kInt:
          case ParamType::kBool:
            ok = iload->ReadValue(s.i) == IOResult::kOk;
            if (d.type == ParamType::kBool) s.i = s.i != 0;  // stored as 0 or 1, as SetValue does
            break;
          case ParamType::kColor:
            ok = iload->ReadValue(s.c) == IOResult::kOk && readKeys(iload, s.ckeys);
            break;
          case ParamType::kNode:
            if ((ok = iload->ReadValue(ref) == IOResult::kOk)) {
              auto* node = dynamic_cast<INode*>(iload->refAt(ref));
              if (d.flags & kParamNoReference)
                s.handle = node ? node->GetHandle() : 0;
              else
                s.ref = node;
            }
            break;
          case ParamType::kTexmap:
            if ((ok = iload->ReadValue(ref) == IOResult::kOk))
              s.ref = dynamic_cast<Texmap*>(iload->refAt(ref));
            break;
          case ParamType::kNodeList: {
            uint32_t n = 0;
            ok = iload->ReadValue(n) == IOResult::kOk && n <= iload->remaining() / 4;
            if (ok) {
              s.nodes.assign(n, nullptr);
              for (INode*& node : s.nodes) {
                ok = ok && iload->ReadValue(ref) == IOResult::kOk;
                node = dynamic_cast<INode*>(iload->refAt(ref));
              }
            }
            break;
          }
        }
        if (!ok) return IOResult::kError;
        // Old or hand-edited files still open: values outside the parameter's range are brought
        // into it (the block holds only what its setters could have stored), and the load says
        // which.
        bool clamped = false;
        switch (d.type) {
          case ParamType::kFloat:
            clamped = clampLoaded(d, s.f);
            clamped = clampKeys(d, s.fkeys) || clamped;
            break;
          case ParamType::kInt:
            clamped = clampLoaded(d, s.i);
            break;
          case ParamType::kColor:
            clamped = clampLoaded(d, s.c);
            clamped = clampKeys(d, s.ckeys) || clamped;
            break;
          default:
            break;
        }
        if (clamped) {
          const char* owner = desc_->ClassDescriptor() ? desc_->ClassDescriptor()->ClassName() : "";
          iload->noteClamped(std::string(owner) + "." + d.name);
        }
        assignSlot(i, s);
      }
    }
    iload->CloseChunk();
  }
  return r == IOResult::kEnd ? IOResult::kOk : IOResult::kError;
}
