// The tools interface instance and its registration: a static registrar adds it to the host's
// core interfaces when the plug-in loads and removes it when the plug-in unloads. Its functions
// are one table, a row per function in id order: the declaration scripts see and the code that
// runs it.
#include "tools/terrain_tools.h"

#include <algorithm>

#include "tools/tools_functions.h"
#include "tools/tools_paint.h"

namespace {

using A = FPArgDef;

struct ToolsFunction {
  FPFunctionDef def;
  FPValue (*run)(const std::vector<FPValue>& args);  // args already match def
};

const std::vector<ToolsFunction>& toolsTable() {
  static const std::vector<ToolsFunction> table = {
      {{0,
        "bake",
        FPType::kBool,
        {A{"map", FPType::kTexmap}, A{"resolution", FPType::kInt}, A{"file", FPType::kString}}},
       &toolsBake},
      {{1, "status", FPType::kString, {A{"terrain", FPType::kNode}}}, &toolsStatus},
      {{2,
        "masks",
        FPType::kFloatArray,
        {A{"terrain", FPType::kNode}, A{"u", FPType::kFloat}, A{"v", FPType::kFloat}}},
       &toolsMasks},
      {{3, "scatterStatus", FPType::kString, {A{"scatter", FPType::kNode}}}, &toolsScatterStatus},
      {{4,
        "paint",
        FPType::kBool,
        {A{"terrain", FPType::kNode}, A{"layer", FPType::kInt}, A{"u", FPType::kFloat},
         A{"v", FPType::kFloat}, A{"radius", FPType::kFloat}, A{"strength", FPType::kFloat}}},
       &toolsPaint},
      {{5,
        "exportTextures",
        FPType::kString,
        {A{"terrain", FPType::kNode}, A{"map", FPType::kTexmap}, A{"folder", FPType::kString}}},
       &toolsExportTextures},
  };
  return table;
}

}  // namespace

const std::vector<FPFunctionDef>& TerrainTools::functions() const {
  static const std::vector<FPFunctionDef> defs = [] {
    std::vector<FPFunctionDef> out;
    for (const ToolsFunction& f : toolsTable()) out.push_back(f.def);
    return out;
  }();
  return defs;
}

FPValue TerrainTools::invoke(int fid, const std::vector<FPValue>& args) {
  const auto& table = toolsTable();
  const auto it = std::find_if(table.begin(), table.end(),
                               [fid](const ToolsFunction& f) { return f.def.id == fid; });
  if (it == table.end() || args.size() != it->def.args.size()) return {};
  return it->run(args);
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
