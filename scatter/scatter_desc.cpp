// ScatterDesc creates TerrainScatter; everything but its identity is the plug-in default.
#include "scatter/scatter_desc.h"

#include "common/plugin_desc.h"
#include "scatter/terrain_scatter.h"

namespace {

class ScatterDesc : public PluginDesc {
 public:
  ReferenceTarget* Create(bool) override { return new TerrainScatter(); }
  const char* ClassName() override { return kScatterClassName; }
  SClass_ID SuperClassID() override { return kGeomObjectClassId; }
  Class_ID ClassID() override { return kScatterClassId; }
};

}  // namespace

ClassDesc2* scatterDesc() {
  static ScatterDesc desc;
  return &desc;
}
