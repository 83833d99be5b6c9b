// Reference bookkeeping: each held reference is one entry in the maker's list and one in the
// target's dependents, so duplicates count. Notification walks dependents over a snapshot, since
// a dependent may drop its reference while it handles the message.
#include "host/reference.h"

#include <algorithm>
#include <unordered_set>

#include "host/hold.h"

namespace {

template <typename T>
bool eraseOne(std::vector<T*>& v, T* item) {
  auto it = std::find(v.begin(), v.end(), item);
  if (it == v.end()) return false;
  v.erase(it);
  return true;
}

template <typename T>
bool contains(const std::vector<T*>& v, T* item) {
  return std::find(v.begin(), v.end(), item) != v.end();
}

}  // namespace

ReferenceMaker::~ReferenceMaker() {
  while (!held_.empty()) unlinkRef(held_.back());
}

void ReferenceMaker::linkRef(ReferenceTarget* target) {
  if (!target) return;
  held_.push_back(target);
  target->addDependent(this);
}

void ReferenceMaker::unlinkRef(ReferenceTarget* target) {
  if (!target || !eraseOne(held_, target)) return;
  target->removeDependent(this);
}

void ReferenceMaker::ReplaceReference(int i, ReferenceTarget* target) {
  ReferenceTarget* old = GetReference(i);
  if (old == target) return;
  // Link the new target before releasing the old one, so that replacing a target by one of its
  // own references cannot delete the new target on the way.
  linkRef(target);
  SetReference(i, target);
  unlinkRef(old);
}

void ReferenceMaker::DeleteAllRefs() {
  for (int i = 0; i < NumRefs(); ++i) DeleteReference(i);
}

void ReferenceMaker::dropDyingTarget(ReferenceTarget* target) {
  for (int i = 0; i < NumRefs(); ++i)
    if (GetReference(i) == target) SetReference(i, nullptr);
  while (eraseOne(held_, target)) eraseOne(target->dependents_, static_cast<ReferenceMaker*>(this));
}

ReferenceTarget* RemapDir::FindMapping(ReferenceTarget* original) const {
  for (const auto& [from, to] : map_)
    if (from == original) return to;
  return nullptr;
}

void RemapDir::AddEntry(ReferenceTarget* original, ReferenceTarget* clone) {
  map_.emplace_back(original, clone);
}

ReferenceTarget* RemapDir::CloneRef(ReferenceTarget* target) {
  if (!target) return nullptr;
  if (ReferenceTarget* done = FindMapping(target)) return done;
  ReferenceTarget* clone = target->Clone(*this);
  if (clone) AddEntry(target, clone);
  return clone;
}

ReferenceTarget::~ReferenceTarget() {
  dying_ = true;
  theHold().forgetOwner(this);
  while (!dependents_.empty()) {
    ReferenceMaker* maker = dependents_.back();
    PartID part = kPartAll;
    maker->NotifyRefChanged(Interval::Forever(), this, part, RefMessage::kTargetDeleted);
    if (contains(dependents_, maker)) maker->dropDyingTarget(this);
  }
}

void ReferenceTarget::removeDependent(ReferenceMaker* maker) {
  eraseOne(dependents_, maker);
  if (dependents_.empty() && autoDelete_ && !dying_) delete this;
}

void ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID part, RefMessage message) {
  if (notifying_) return;
  notifying_ = true;
  std::vector<ReferenceMaker*> snapshot = dependents_;
  for (ReferenceMaker* maker : snapshot) {
    if (!contains(dependents_, maker)) continue;
    PartID p = part;
    RefResult r = maker->NotifyRefChanged(changeInt, this, p, message);
    if (r == RefResult::kSucceed && message == RefMessage::kChange)
      if (ReferenceTarget* t = maker->asTarget()) t->NotifyDependents(changeInt, p, message);
  }
  notifying_ = false;
}

bool ReferenceTarget::DoEnumDependents(DependentEnumProc* proc) {
  std::unordered_set<ReferenceMaker*> seen;
  std::vector<ReferenceMaker*> stack(dependents_.rbegin(), dependents_.rend());
  while (!stack.empty()) {
    ReferenceMaker* maker = stack.back();
    stack.pop_back();
    if (!seen.insert(maker).second) continue;
    DepEnum r = proc->proc(maker);
    if (r == DepEnum::kHalt) return true;
    if (r == DepEnum::kSkip) continue;
    if (ReferenceTarget* t = maker->asTarget())
      stack.insert(stack.end(), t->dependents_.rbegin(), t->dependents_.rend());
  }
  return false;
}
