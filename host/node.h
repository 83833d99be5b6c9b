// Scene nodes: a name, a unique handle, the node transform and the object offset, the object
// shown and its material. Nodes belong to the scene (never deleted by reference counting) and
// tell their dependents when their transform, object or material changes.
#pragma once

#include <cstdint>
#include <string>

#include "host/api.h"
#include "host/matrix3.h"
#include "host/object.h"
#include "host/texmap.h"

class GEOLUME_HOST_API INode : public ReferenceTarget {
 public:
  uint32_t GetHandle() const { return handle_; }
  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  SClass_ID SuperClassID() override { return kNodeClassId; }
  std::string GetClassName() override { return "Node"; }

  // Transforms are not animated here: every read is valid forever.
  Matrix3 GetNodeTM(TimeValue t = 0, Interval* valid = nullptr) const;
  void SetNodeTM(TimeValue t, const Matrix3& tm);
  const Matrix3& GetObjOffsetTM() const { return offset_; }
  void SetObjOffsetTM(const Matrix3& tm);
  // The object's transform: the object offset followed by the node transform.
  Matrix3 GetObjectTM(TimeValue t = 0, Interval* valid = nullptr) const;
  // The same; there are no space warps.
  Matrix3 GetObjTMAfterWSM(TimeValue t = 0, Interval* valid = nullptr) const;

  Object* GetObjectRef() const { return object_; }
  void SetObjectRef(Object* obj) { ReplaceReference(0, obj); }
  ObjectState EvalWorldState(TimeValue t) const;
  Object* GetBaseObject() const { return object_ ? object_->FindBaseObject() : nullptr; }
  Mtl* GetMtl() const { return mtl_; }
  void SetMtl(Mtl* mtl);

  bool Selected() const { return selected_; }

  int NumRefs() override { return 2; }
  ReferenceTarget* GetReference(int i) override;
  void SetReference(int i, ReferenceTarget* target) override;

 private:
  friend class Scene;
  INode(uint32_t handle, std::string name);
  uint32_t handle_;
  std::string name_;
  Matrix3 tm_;
  Matrix3 offset_;
  Object* object_ = nullptr;
  Mtl* mtl_ = nullptr;
  bool selected_ = false;
};

// The first node that references target directly (an object's node), or null.
GEOLUME_HOST_API INode* firstNodeOf(ReferenceTarget* target);
