// TerrainTools, the core function-publishing interface the scripts know as OrvashelTerrainTools.
// One static instance is registered with the host while the plug-in is loaded. Its functions
// (bake, status, masks, scatterStatus, paint, exportTextures) are published here as they are
// built; until then the table is empty.
#pragma once

#include "host/function_publish.h"

constexpr Interface_ID kTerrainToolsId{0x5c2a7e91, 0x2d6b4f13};
constexpr const char* kTerrainToolsName = "OrvashelTerrainTools";

class TerrainTools : public FPInterface {
 public:
  TerrainTools() : FPInterface(kTerrainToolsId, kTerrainToolsName) {}
  const std::vector<FPFunctionDef>& functions() const override;
  FPValue invoke(int fid, const std::vector<FPValue>& args) override;
};

// The plug-in's one instance.
TerrainTools& terrainTools();
