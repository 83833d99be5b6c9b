// TerrainDesc creates TerrainObject; everything but its identity is the plug-in default.
#include "terrain/terrain_desc.h"

#include "common/plugin_desc.h"
#include "terrain/terrain_object.h"

namespace {

class TerrainDesc : public PluginDesc {
 public:
  ReferenceTarget* Create(bool) override { return new TerrainObject(); }
  const char* ClassName() override { return kTerrainClassName; }
  SClass_ID SuperClassID() override { return kGeomObjectClassId; }
  Class_ID ClassID() override { return kTerrainClassId; }
};

}  // namespace

ClassDesc2* terrainDesc() {
  static TerrainDesc desc;
  return &desc;
}
