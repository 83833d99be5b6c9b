// TerrainMap, the terrain material texture map (script class OrvashelTerrainMap). For now it
// carries its class identity only; its parameters and shading are added here.
#pragma once

#include "host/texmap.h"
#include "common/class_ids.h"

class TerrainMap : public Texmap {
 public:
  Class_ID ClassID() override { return kTerrainMapClassId; }
  std::string GetClassName() override { return kTerrainMapClassName; }
};
