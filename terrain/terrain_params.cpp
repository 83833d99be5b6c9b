// The terrain's block descriptor from its parameter table, with the rollouts of the dialog
// templates; the river pick button checks its node with RiverValidator.
#include "terrain/terrain_params.h"

#include <iterator>
#include <string>
#include <vector>

#include "host/core.h"
#include "host/node.h"
#include "host/rollout.h"
#include "resources/terrain_dialogs.h"
#include "resources/terrain_strings.h"
#include "terrain/terrain_desc.h"

namespace {

using namespace terrain_param;

RiverValidator gRiverValidator;

std::vector<ParamDef> terrainParams() {
  std::vector<ParamDef> defs = paramDefsOf(std::span<const ParamRow<TerrainEffect>>(kParams));
  defs[kRiverNode].validator = &gRiverValidator;
  defs[kRiverNode].prompt = res::kRiverPickPrompt;
  return defs;
}

std::vector<RolloutDef> terrainRollouts() {
  std::vector<RolloutDef> rollouts;
  for (int m = 0; m < kRolloutCount; ++m) {
    RolloutDef r;
    r.map = m;
    r.title = res::kTerrainRolloutTitles[m];
    r.width = res::kTerrainDialogWidth;
    r.height = res::kTerrainDialogHeights[m];
    r.open = m <= kErosionRollout;  // "Terrain" and "Erosion (GPU)" open expanded, the rest closed
    r.dialogId = res::kTerrainDialogIds[m];
    rollouts.push_back(r);
  }
  return rollouts;
}

void registerDialogLayouts(const ParamBlockDesc2& desc) {
  for (int m = 0; m < kRolloutCount; ++m)
    setDialogLayout(&desc, m,
                    dialogGroupsOf(std::span<const ParamRow<TerrainEffect>>(kParams),
                                   std::span<const ParamGroupRow>(kGroups), m));
}

const ParamBlockDesc2& makeDesc() {
  static const ParamBlockDesc2 desc(0, "params", terrainDesc(),
                                    kBlockAutoConstruct | kBlockAutoUi | kBlockMultiMap, 0,
                                    terrainRollouts(), terrainParams());
  registerDialogLayouts(desc);
  return desc;
}

// The block exists from static construction on, as the host expects of every descriptor.
const ParamBlockDesc2& gTerrainDescAtLoad = terrainParamBlockDesc();

}  // namespace

bool RiverValidator::Validate(const PB2Value& v) {
  if (v.node == nullptr) return true;
  Object* obj = v.node->EvalWorldState(GetCOREInterface()->GetTime()).obj;
  return obj != nullptr && obj->SuperClassID() == kShapeClassId;
}

const ParamBlockDesc2& terrainParamBlockDesc() {
  static const ParamBlockDesc2& desc = makeDesc();
  return desc;
}
