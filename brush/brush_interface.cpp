// The published brush switch: one static instance registered with the host's core interfaces
// while the plug-in is loaded.
#include "brush/brush_switch.h"
#include "common/brush_switch_api.h"
#include "terrain/terrain_object.h"

namespace brush {

namespace {

class TerrainBrush : public TerrainBrushInterface {
 public:
  TerrainBrush() : TerrainBrushInterface(kTerrainBrushId, kTerrainBrushName) {}

  const std::vector<FPFunctionDef>& functions() const override {
    static const std::vector<FPFunctionDef> none;
    return none;
  }
  FPValue invoke(int, const std::vector<FPValue>&) override { return {}; }

  bool switchOn(INode* node) override {
    TerrainObject* terrain = terrainOfNode(node);
    if (!terrain) return false;
    brushSwitchOn(terrain);
    return true;
  }
  void switchOff() override { leaveBrushMode(); }
};

TerrainBrush& terrainBrush() {
  static TerrainBrush brush;
  return brush;
}

struct TerrainBrushRegistrar {
  TerrainBrushRegistrar() { registerCoreInterface(&terrainBrush()); }
  ~TerrainBrushRegistrar() { unregisterCoreInterface(&terrainBrush()); }
};

const TerrainBrushRegistrar kRegistrar;

}  // namespace

}  // namespace brush
