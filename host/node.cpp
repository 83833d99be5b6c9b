// Scene nodes. Transform changes go to the dependents as kPartTm, object and material changes
// as kPartObject and kNodeMaterialChanged; a node passes its object's changes on to its own
// dependents (objects that picked the node).
#include "host/node.h"

INode::INode(uint32_t handle, std::string name) : handle_(handle), name_(std::move(name)) {
  setAutoDelete(false);
}

Matrix3 INode::GetNodeTM(TimeValue, Interval*) const {
  return tm_;
}

void INode::SetNodeTM(TimeValue, const Matrix3& tm) {
  tm_ = tm;
  NotifyDependents(Interval::Forever(), kPartTm, RefMessage::kChange);
}

void INode::SetObjOffsetTM(const Matrix3& tm) {
  offset_ = tm;
  NotifyDependents(Interval::Forever(), kPartTm, RefMessage::kChange);
}

Matrix3 INode::GetObjectTM(TimeValue t, Interval* valid) const {
  return offset_ * GetNodeTM(t, valid);
}

Matrix3 INode::GetObjTMAfterWSM(TimeValue t, Interval* valid) const {
  return GetObjectTM(t, valid);
}

ObjectState INode::EvalWorldState(TimeValue) const {
  return {object_};
}

void INode::SetMtl(Mtl* mtl) {
  if (mtl == mtl_) return;
  ReplaceReference(1, mtl);
  NotifyDependents(Interval::Forever(), kPartAll, RefMessage::kNodeMaterialChanged);
}

ReferenceTarget* INode::GetReference(int i) {
  if (i == 0) return object_;
  if (i == 1) return mtl_;
  return nullptr;
}

void INode::SetReference(int i, ReferenceTarget* target) {
  if (i == 0) object_ = static_cast<Object*>(target);
  if (i == 1) mtl_ = static_cast<Mtl*>(target);
}

INode* firstNodeOf(ReferenceTarget* target) {
  if (!target) return nullptr;
  for (ReferenceMaker* maker : target->dependents())
    if (auto* node = dynamic_cast<INode*>(maker)) return node;
  return nullptr;
}
