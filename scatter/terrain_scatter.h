// TerrainScatter, the scatter geometry object (script class OrvashelTerrainScatter). For now it
// carries its class identity only; its parameters, placement and mesh are added here.
#pragma once

#include "host/object.h"
#include "common/class_ids.h"

class TerrainScatter : public GeomObject {
 public:
  Class_ID ClassID() override { return kScatterClassId; }
  std::string GetClassName() override { return kScatterClassName; }
  std::string GetObjectName() override { return kScatterClassName; }
};
