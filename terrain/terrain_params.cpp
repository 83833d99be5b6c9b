// The terrain's parameter table: every parameter's id, type, default, range and control, with
// names and labels from the string table and group boxes from the dialog templates. Float
// parameters are animatable; the others are not.
#include "terrain/terrain_params.h"

#include <iterator>
#include <string>
#include <vector>

#include "host/core.h"
#include "host/node.h"
#include "host/rollout.h"
#include "resources/terrain_dialogs.h"
#include "resources/terrain_strings.h"
#include "shell/class_descs.h"

namespace {

using namespace terrain_param;

ParamDef base(ParamId id, ParamType type, int map, ControlKind control) {
  ParamDef d;
  d.id = id;
  d.name = res::kTerrainParamNames[id];
  d.type = type;
  d.ui.map = map;
  d.ui.control = control;
  d.ui.label = res::kTerrainParamLabels[id];
  return d;
}

ParamDef floatSpin(ParamId id, float def, float lo, float hi, SpinnerKind kind, float step,
                   int map) {
  ParamDef d = base(id, ParamType::kFloat, map, ControlKind::kSpinner);
  d.flags = kParamAnimatable;
  d.fdef = def;
  d.fmin = lo;
  d.fmax = hi;
  d.ui.spinner = kind;
  d.ui.step = step;
  return d;
}

ParamDef worldSpin(ParamId id, float def, float lo, float hi, float step, int map) {
  return floatSpin(id, def, lo, hi, SpinnerKind::kWorld, step, map);
}

ParamDef plainSpin(ParamId id, float def, float lo, float hi, float step, int map) {
  return floatSpin(id, def, lo, hi, SpinnerKind::kFloat, step, map);
}

ParamDef intSpin(ParamId id, int def, int lo, int hi, float step, int map) {
  ParamDef d = base(id, ParamType::kInt, map, ControlKind::kSpinner);
  d.idef = def;
  d.imin = lo;
  d.imax = hi;
  d.ui.spinner = SpinnerKind::kInt;
  d.ui.step = step;
  return d;
}

template <size_t N>
ParamDef dropDown(ParamId id, int def, const char* const (&items)[N], int map) {
  ParamDef d = base(id, ParamType::kInt, map, ControlKind::kDropDown);
  d.idef = def;
  d.imin = 0;
  d.imax = int(N) - 1;
  d.ui.items.assign(std::begin(items), std::end(items));
  return d;
}

ParamDef checkBox(ParamId id, bool def, int map) {
  ParamDef d = base(id, ParamType::kBool, map, ControlKind::kCheckBox);
  d.idef = def ? 1 : 0;
  d.imin = 0;
  d.imax = 1;
  return d;
}

RiverValidator gRiverValidator;

std::vector<ParamDef> terrainParams() {
  ParamDef river = base(kRiverNode, ParamType::kNode, 2, ControlKind::kPickNode);
  river.validator = &gRiverValidator;
  river.prompt = res::kRiverPickPrompt;
  const ParamDef dispMap = base(kDispMap, ParamType::kTexmap, 3, ControlKind::kMapButton);

  return {
      worldSpin(kSize, 1000.0f, 1.0f, 10000000.0f, 1.0f, 0),
      intSpin(kResolution, 512, 16, 2048, 1, 0),
      worldSpin(kHeight, 250.0f, 0.0f, 1000000.0f, 1.0f, 0),
      worldSpin(kFeatureSize, 600.0f, 1.0f, 10000000.0f, 1.0f, 0),
      intSpin(kSeed, 1, 0, 99999, 1, 0),
      intSpin(kOctaves, 10, 1, 14, 1, 0),
      plainSpin(kRidge, 0.5f, 0.0f, 1.0f, 0.01f, 0),
      plainSpin(kWarp, 0.35f, 0.0f, 2.0f, 0.01f, 0),
      plainSpin(kOffsetX, 0.0f, -10000.0f, 10000.0f, 0.01f, 0),
      plainSpin(kOffsetY, 0.0f, -10000.0f, 10000.0f, 0.01f, 0),
      intSpin(kErosionIters, 160, 0, 5000, 1, 1),
      plainSpin(kRain, 0.012f, 0.0f, 0.2f, 0.001f, 1),
      plainSpin(kCapacity, 0.8f, 0.0f, 10.0f, 0.01f, 1),
      plainSpin(kErodeRate, 0.25f, 0.0f, 1.0f, 0.01f, 1),
      plainSpin(kDepositRate, 0.25f, 0.0f, 1.0f, 0.01f, 1),
      plainSpin(kEvaporation, 0.015f, 0.0f, 0.5f, 0.001f, 1),
      intSpin(kThermalIters, 30, 0, 2000, 1, 1),
      plainSpin(kTalus, 36.0f, 5.0f, 85.0f, 0.5f, 1),
      river,
      worldSpin(kRiverWidth, 40.0f, 0.0f, 100000.0f, 0.5f, 2),
      worldSpin(kRiverDepth, 12.0f, 0.0f, 100000.0f, 0.5f, 2),
      plainSpin(kSnowLine, 0.72f, 0.0f, 1.01f, 0.01f, 2),
      checkBox(kUseGpu, true, 3),
      dropDown(kType, 0, res::kLandformNames, 0),
      plainSpin(kHeightCurve, 1.0f, 0.2f, 5.0f, 0.01f, 0),
      intSpin(kTerraces, 0, 0, 64, 1, 0),
      plainSpin(kTerraceSharp, 0.5f, 0.0f, 1.0f, 0.01f, 0),
      plainSpin(kPlateau, 0.0f, 0.0f, 0.95f, 0.01f, 0),
      plainSpin(kIsland, 0.0f, 0.0f, 1.0f, 0.01f, 0),
      intSpin(kStrata, 0, 0, 100, 1, 1),
      plainSpin(kStrataHardness, 0.6f, 0.0f, 1.0f, 0.01f, 1),
      checkBox(kRenderDetail, false, 3),
      worldSpin(kRenderCell, 1.0f, 0.01f, 100000.0f, 0.01f, 3),
      plainSpin(kDetailAmount, 1.0f, 0.0f, 2.0f, 0.01f, 3),
      intSpin(kDetailErosion, 20, 0, 1000, 1, 3),
      checkBox(kCap, true, 3),
      worldSpin(kCapDepth, 20.0f, 0.0f, 1000000.0f, 0.5f, 3),
      dropDown(kBrushMode, 0, res::kBrushModeNames, 4),
      worldSpin(kBrushRadius, 50.0f, 0.1f, 1000000.0f, 0.5f, 4),
      plainSpin(kBrushStrength, 0.5f, 0.0f, 1.0f, 0.01f, 4),
      dropDown(kBrushLayer, 0, res::kPaintLayerNames, 4),
      intSpin(kSmoothIters, 0, 0, 50, 1, 0),
      intSpin(kDroplets, 200, 0, 20000, 10, 1),
      intSpin(kDropRadius, 2, 1, 6, 1, 1),
      plainSpin(kDropErode, 0.3f, 0.0f, 1.0f, 0.01f, 1),
      plainSpin(kDropDeposit, 0.3f, 0.0f, 1.0f, 0.01f, 1),
      plainSpin(kDropInertia, 0.05f, 0.0f, 0.95f, 0.01f, 1),
      plainSpin(kDropCapacity, 4.0f, 0.0f, 20.0f, 0.1f, 1),
      plainSpin(kTerraceTilt, 0.0f, 0.0f, 60.0f, 0.5f, 0),
      plainSpin(kTerraceDir, 0.0f, -360.0f, 360.0f, 1.0f, 0),
      plainSpin(kTerraceNoise, 0.0f, 0.0f, 1.0f, 0.01f, 0),
      checkBox(kAdaptive, true, 3),
      intSpin(kAdaptiveGrid, 3072, 256, 4096, 64, 3),
      worldSpin(kCloseupHeight, 6.0f, 0.0f, 100000.0f, 0.05f, 3),
      worldSpin(kCloseupSize, 40.0f, 0.01f, 1000000.0f, 0.1f, 3),
      dropDown(kDetailStyle, 0, res::kDetailStyleNames, 3),
      intSpin(kDetailSeed, 0, 0, 99999, 1, 3),
      dispMap,
      worldSpin(kDispAmount, 0.0f, -100000.0f, 100000.0f, 0.05f, 3),
      worldSpin(kDispTile, 20.0f, 0.01f, 1000000.0f, 0.1f, 3),
      dropDown(kPaintRes, 1, res::kPaintResNames, 4),
      plainSpin(kBrushHardness, 0.4f, 0.0f, 1.0f, 0.01f, 4),
      plainSpin(kBrushNoise, 0.0f, 0.0f, 1.0f, 0.01f, 4),
      dropDown(kExportRes, 2, res::kExportResNames, 5),
      checkBox(kExportColor, true, 5),
      checkBox(kExportNormal, true, 5),
      checkBox(kExportAo, true, 5),
      checkBox(kExportHeight, true, 5),
      checkBox(kExportRough, true, 5),
      checkBox(kExportLayers, true, 5),
      checkBox(kExportMasks, true, 5),
      checkBox(kExportApply, true, 5),
      plainSpin(kAoReach, 0.02f, 0.001f, 0.25f, 0.001f, 5),
  };
}

std::vector<RolloutDef> terrainRollouts() {
  std::vector<RolloutDef> rollouts;
  for (int m = 0; m < res::kTerrainRolloutCount; ++m) {
    RolloutDef r;
    r.map = m;
    r.title = res::kTerrainRolloutTitles[m];
    r.width = res::kTerrainDialogWidth;
    r.height = res::kTerrainDialogHeights[m];
    r.open = m < 2;  // "Terrain" and "Erosion (GPU)" open expanded, the rest closed
    r.dialogId = res::kTerrainDialogIds[m];
    rollouts.push_back(r);
  }
  return rollouts;
}

void registerDialogLayouts(const ParamBlockDesc2& desc) {
  for (int m = 0; m < res::kTerrainRolloutCount; ++m) {
    std::vector<DialogGroup> groups;
    for (const res::DialogGroupRes& g : res::kTerrainDialogGroups) {
      if (g.rollout != m) continue;
      groups.push_back({g.title, std::vector<ParamId>(g.params, g.params + g.count)});
    }
    setDialogLayout(&desc, m, std::move(groups));
  }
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
