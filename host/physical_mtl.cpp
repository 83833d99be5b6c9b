// The physical material's reference slot and its class descriptor (a host class, known before
// any module loads, so scenes with it save and load).
#include "host/physical_mtl.h"

#include "host/class_desc.h"
#include "host/class_directory.h"

void PhysicalMtl::SetReference(int i, ReferenceTarget* target) {
  if (i == 0) baseMap_ = dynamic_cast<Texmap*>(target);
}

ReferenceTarget* PhysicalMtl::Clone(RemapDir& remap) {
  auto* copy = new PhysicalMtl;
  copy->SetName(GetName());
  copy->setBaseColorMap(static_cast<Texmap*>(remap.CloneRef(baseMap_)));
  BaseClone(this, copy, remap);
  return copy;
}

namespace {

class PhysicalMtlDesc : public ClassDesc2 {
 public:
  ReferenceTarget* Create(bool) override { return new PhysicalMtl; }
  const char* ClassName() override { return "PhysicalMaterial"; }
  SClass_ID SuperClassID() override { return kMaterialClassId; }
  Class_ID ClassID() override { return kPhysicalMtlClassId; }
};

PhysicalMtlDesc gPhysicalMtlDesc;
const bool gPhysicalMtlRegistered = theClassDirectory().addClass(&gPhysicalMtlDesc);

}  // namespace
