// The published material-rows interface: one static instance registered with the host's core
// interfaces while the plug-in is loaded. It offers no script functions; host applications call
// evalRow directly.
#include "common/material_rows_api.h"
#include "material/terrain_map.h"

namespace {

class MaterialRows : public MaterialRowsInterface {
 public:
  MaterialRows() : MaterialRowsInterface(kMaterialRowsId, kMaterialRowsName) {}

  const std::vector<FPFunctionDef>& functions() const override {
    static const std::vector<FPFunctionDef> none;
    return none;
  }
  FPValue invoke(int, const std::vector<FPValue>&) override { return {}; }

  bool evalRow(Texmap* map, TimeValue t, int row, int size, AColor* out) override {
    auto* terrainMap = dynamic_cast<TerrainMap*>(map);
    if (!terrainMap) return false;
    terrainMap->evalRow(t, row, size, out);
    return true;
  }
};

MaterialRows& materialRows() {
  static MaterialRows rows;
  return rows;
}

struct MaterialRowsRegistrar {
  MaterialRowsRegistrar() { registerCoreInterface(&materialRows()); }
  ~MaterialRowsRegistrar() { unregisterCoreInterface(&materialRows()); }
};

const MaterialRowsRegistrar kRegistrar;

}  // namespace
