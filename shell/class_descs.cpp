// Descriptors of the terrain object, the terrain material map and the scatter. They differ
// only in identity and in the class they create; everything else is the ClassDesc2 default.
#include "shell/class_descs.h"

#include "material/terrain_map.h"
#include "scatter/terrain_scatter.h"
#include "shell/class_ids.h"
#include "shell/module_handle.h"
#include "terrain/terrain_object.h"

namespace {

class PluginDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  const char* Category() override { return kPluginCategory; }
  void* HInstance() override { return moduleHandle(); }
};

class TerrainDesc : public PluginDesc {
 public:
  ReferenceTarget* Create(bool) override { return new TerrainObject(); }
  const char* ClassName() override { return kTerrainClassName; }
  SClass_ID SuperClassID() override { return kGeomObjectClassId; }
  Class_ID ClassID() override { return kTerrainClassId; }
};

class TerrainMapDesc : public PluginDesc {
 public:
  ReferenceTarget* Create(bool) override { return new TerrainMap(); }
  const char* ClassName() override { return kTerrainMapClassName; }
  SClass_ID SuperClassID() override { return kTexmapClassId; }
  Class_ID ClassID() override { return kTerrainMapClassId; }
};

class ScatterDesc : public PluginDesc {
 public:
  ReferenceTarget* Create(bool) override { return new TerrainScatter(); }
  const char* ClassName() override { return kScatterClassName; }
  SClass_ID SuperClassID() override { return kGeomObjectClassId; }
  Class_ID ClassID() override { return kScatterClassId; }
};

}  // namespace

ClassDesc2* terrainDesc() {
  static TerrainDesc desc;
  return &desc;
}

ClassDesc2* terrainMapDesc() {
  static TerrainMapDesc desc;
  return &desc;
}

ClassDesc2* scatterDesc() {
  static ScatterDesc desc;
  return &desc;
}
