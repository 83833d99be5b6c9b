// Materials and texture maps. Both carry a name and sub-maps; a material may also hold
// sub-materials. Colour evaluation takes a shade context (declared with the shading services).
#pragma once

#include <string>

#include "host/api.h"
#include "host/geom.h"
#include "host/reference.h"

class ShadeContext;
class Texmap;

class GEOLUME_HOST_API MtlBase : public ReferenceTarget {
 public:
  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  virtual int NumSubTexmaps() { return 0; }
  virtual Texmap* GetSubTexmap(int) { return nullptr; }
  virtual void SetSubTexmap(int, Texmap*) {}

 private:
  std::string name_;
};

class GEOLUME_HOST_API Texmap : public MtlBase {
 public:
  SClass_ID SuperClassID() override { return kTexmapClassId; }
  // Colour at the shading point; renderers call it from their own threads.
  virtual AColor EvalColor(ShadeContext& sc) {
    (void)sc;
    return {};
  }
};

class GEOLUME_HOST_API Mtl : public MtlBase {
 public:
  SClass_ID SuperClassID() override { return kMaterialClassId; }
  virtual int NumSubMtls() { return 0; }
  virtual Mtl* GetSubMtl(int) { return nullptr; }
};
