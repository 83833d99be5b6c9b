// The host's physical material, reduced to what a terrain needs of it: one base-colour map slot
// (held by reference, saved with the scene). Renderers and the material refresh find the map
// through the sub-map slot.
#pragma once

#include "host/api.h"
#include "host/texmap.h"

constexpr Class_ID kPhysicalMtlClassId(0x2d1f7a03, 0x00000000);

class GEOLUME_HOST_API PhysicalMtl : public Mtl {
 public:
  Class_ID ClassID() override { return kPhysicalMtlClassId; }
  std::string GetClassName() override { return "PhysicalMaterial"; }

  Texmap* baseColorMap() const { return baseMap_; }
  void setBaseColorMap(Texmap* map) { ReplaceReference(0, map); }

  int NumSubTexmaps() override { return 1; }
  Texmap* GetSubTexmap(int i) override { return i == 0 ? baseMap_ : nullptr; }
  void SetSubTexmap(int i, Texmap* map) override {
    if (i == 0) setBaseColorMap(map);
  }
  std::string GetSubTexmapSlotName(int i) override { return i == 0 ? "Base colour" : ""; }

  int NumRefs() override { return 1; }
  ReferenceTarget* GetReference(int i) override { return i == 0 ? baseMap_ : nullptr; }
  void SetReference(int i, ReferenceTarget* target) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

 private:
  Texmap* baseMap_ = nullptr;
};
