// The tools interface instance and its registration: a static registrar adds it to the host's
// core interfaces when the plug-in loads and removes it when the plug-in unloads.
#include "tools/terrain_tools.h"

const std::vector<FPFunctionDef>& TerrainTools::functions() const {
  static const std::vector<FPFunctionDef> table;
  return table;
}

FPValue TerrainTools::invoke(int, const std::vector<FPValue>&) {
  return {};
}

TerrainTools& terrainTools() {
  static TerrainTools tools;
  return tools;
}

namespace {

struct TerrainToolsRegistrar {
  TerrainToolsRegistrar() { registerCoreInterface(&terrainTools()); }
  ~TerrainToolsRegistrar() { unregisterCoreInterface(&terrainTools()); }
};

const TerrainToolsRegistrar kRegistrar;

}  // namespace
