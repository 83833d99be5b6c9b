// The plug-in's published interface for shading whole rows of a bake grid with the terrain
// material, as a host application's preview does: the colours EvalColor gives texel by texel, in
// one call a row and several texels side by side. A host application finds it among the core
// interfaces by id and calls it directly; it needs no plug-in code of its own for that.
#pragma once

#include "host/function_publish.h"
#include "host/geom.h"
#include "host/interval.h"

class Texmap;

constexpr Interface_ID kMaterialRowsId{0x5c2a7e93, 0x3e81b06d};
constexpr const char* kMaterialRowsName = "OrvashelMaterialRows";

class MaterialRowsInterface : public FPInterface {
 public:
  using FPInterface::FPInterface;

  // Into out[0 .. size - 1] the colours map->EvalColor gives through BakeSC::texel(t, j, row,
  // size) for j = 0 .. size - 1. False, out untouched, when map is no terrain material. Update
  // the map at t first; rows may then be shaded from many threads at once.
  virtual bool evalRow(Texmap* map, TimeValue t, int row, int size, AColor* out) = 0;
};

// The interface when the plug-in is loaded, else null.
inline MaterialRowsInterface* materialRowsInterface() {
  return static_cast<MaterialRowsInterface*>(GetCOREInterface(kMaterialRowsId));
}
