// TerrainMapDesc creates TerrainMap; everything but its identity is the plug-in default.
#include "material/terrain_map_desc.h"

#include "common/plugin_desc.h"
#include "material/terrain_map.h"

namespace {

class TerrainMapDesc : public PluginDesc {
 public:
  ReferenceTarget* Create(bool) override { return new TerrainMap(); }
  const char* ClassName() override { return kTerrainMapClassName; }
  SClass_ID SuperClassID() override { return kTexmapClassId; }
  Class_ID ClassID() override { return kTerrainMapClassId; }
};

}  // namespace

ClassDesc2* terrainMapDesc() {
  static TerrainMapDesc desc;
  return &desc;
}
