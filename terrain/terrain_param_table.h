// The terrain's parameter table: one row per parameter, in id order (ids are what saved scenes
// store: never renumber). The block descriptor, the rollout group boxes, the strings the rollouts
// show and every listing of the parameters come from these rows.
#pragma once

#include <cstdint>
#include <iterator>

#include "common/param_table.h"
#include "resources/terrain_strings.h"

namespace terrain_param {

// Parameter ids.
enum : ParamId {
  // Ids run from 0 without gaps and equal the row positions in kParams, so kSize is row 0 and
  // kAoReach is row 72. A changed size leads to a new solve, and it also makes markLines build the
  // mark again, because the published size is one of the two values it compares.
  kSize = 0,
  kResolution = 1,
  kHeight = 2,
  kFeatureSize = 3,
  kSeed = 4,
  kOctaves = 5,
  kRidge = 6,
  kWarp = 7,
  kOffsetX = 8,
  kOffsetY = 9,
  // The minimum is 0, as it is for kThermalIters, kDroplets and kSmoothIters, so the solve has to
  // accept a scene that asks for none of this work.
  kErosionIters = 10,
  kRain = 11,
  kCapacity = 12,
  kErodeRate = 13,
  kDepositRate = 14,
  kEvaporation = 15,
  kThermalIters = 16,
  kTalus = 17,
  // This row holds a scene node instead of a number. sampleRiverSpline turns the node into river
  // samples inside the solve settings, and returns false when it sampled nothing, so an unset node
  // is a normal state.
  kRiverNode = 18,
  kRiverWidth = 19,
  kRiverDepth = 20,
  // The range ends at 1.01, just past the 0 to 1 the label names, so the line can be put above the
  // top of that scale. The solve does not depend on it, so the cached one is kept.
  kSnowLine = 21,
  // The GPU switch counts as a solve parameter although it describes no shape: viewKey is the
  // solve key XOR this flag, so flipping it makes the held viewport result stale.
  kUseGpu = 22,
  // The landform belongs to kTerrainGroup, but rows inside a group follow id order, so id 23 puts
  // it last there, after kOffsetY (9).
  kType = 23,
  kHeightCurve = 24,
  kTerraces = 25,
  kTerraceSharp = 26,
  kPlateau = 27,
  kIsland = 28,
  kStrata = 29,
  kStrataHardness = 30,
  // While this is off, a render receives the viewport mesh, so render-only settings such as
  // kAdaptive, which is on by default, do not show.
  kRenderDetail = 31,
  // Smaller cells ask for a finer render solve, within limits. A terrain of size 1000 with cells
  // of 0.1 would need 10000 cells a side, but renderSolve stops at 4096. With cells of 1 it needs
  // about 1000, and a viewport grid of 2048 is already finer, so renderSolve returns false.
  kRenderCell = 32,
  // This row and kDetailErosion sit beside the render-only settings in kRenderDetailGroup, yet
  // both are marked kSolve: changing them also makes the viewport solve again.
  kDetailAmount = 33,
  kDetailErosion = 34,
  kCap = 35,
  kCapDepth = 36,
  // Changing a brush setting rebuilds nothing. The mesh becomes invalid through the dabs
  // themselves, when sculptChanged or paintChanged is called with notify on.
  kBrushMode = 37,
  kBrushRadius = 38,
  kBrushStrength = 39,
  kBrushLayer = 40,
  kSmoothIters = 41,
  // Counted in thousands, so the default 200 means 200,000 droplets and the maximum 20000 means 20
  // million. Code that needs the real number has to multiply, and should mind the size of the
  // product.
  kDroplets = 42,
  kDropRadius = 43,
  // The droplet rows have their own erosion, deposition and capacity values, separate from the
  // hydraulic ones. Capacity, for example, defaults to 4 with a maximum of 20 here, against 0.8
  // and 10 for kCapacity.
  kDropErode = 44,
  kDropDeposit = 45,
  kDropInertia = 46,
  kDropCapacity = 47,
  // The panel calls this and the next two rows strata, but they belong to kShapeGroup with the
  // terraces. The erosion strata are kStrata and kStrataHardness in kStrataGroup.
  kTerraceTilt = 48,
  kTerraceDir = 49,
  kTerraceNoise = 50,
  kAdaptive = 51,
  kAdaptiveGrid = 52,
  kCloseupHeight = 53,
  // The minimum of 0.01 keeps the size above zero, which CloseupSettings promises to its readers;
  // kDispTile has the same lower limit for the same reason.
  kCloseupSize = 54,
  kDetailStyle = 55,
  kDetailSeed = 56,
  kDispMap = 57,
  // The range is signed, so a map can lower the surface as well as raise it. The default is 0, so
  // choosing a map in kDispMap is not enough by itself to give it height.
  kDispAmount = 58,
  kDispTile = 59,
  // The value picks an entry of a name list, not a texel count; paintTexelsForEdit makes or
  // resamples the layers to the resolution it asks for. Memory grows with the square of that
  // resolution, at 8 bytes a texel.
  kPaintRes = 60,
  kBrushHardness = 61,
  kBrushNoise = 62,
  kExportRes = 63,
  kExportColor = 64,
  kExportNormal = 65,
  kExportAo = 66,
  kExportHeight = 67,
  kExportRough = 68,
  kExportLayers = 69,
  kExportMasks = 70,
  kExportApply = 71,
  // A fraction of the terrain size, not a distance: the default 0.02 on a terrain of size 1000
  // reaches 20 units. As this is the last id, a new parameter takes 73 and its row goes at the end
  // of kParams.
  kAoReach = 72,
};

// What a change of the parameter leads to at the next rebuild: a new solve, a new mesh from the
// cached solve, only the render-time build, the painted layers (resampled), the brush (nothing is
// rebuilt), or only the next texture export.
enum class TerrainEffect : uint8_t { kSolve, kMeshOnly, kRenderOnly, kPaint, kBrush, kExport };

// How listings name each effect.
constexpr const char* effectText(TerrainEffect e) {
  // The switch has no default case, so a compiler that warns about unhandled enumerators can point
  // here when an effect is added. The results are string literals, which callers must not free.
  switch (e) {
    case TerrainEffect::kSolve:
      return "new solve";
    // The rows with this effect are kSnowLine, kCap and kCapDepth.
    case TerrainEffect::kMeshOnly:
      return "mesh only";
    case TerrainEffect::kRenderOnly:
      return "render-time build only";
    // kPaintRes is the one row with this effect. Resampling may alter any texel, so the whole map
    // then counts as painted.
    case TerrainEffect::kPaint:
      return "painted layers resampled";
    case TerrainEffect::kBrush:
      return "brush only";
    case TerrainEffect::kExport:
      return "texture export only";
  }
  // Reached only by a value outside the enumerators, since every case above returns.
  return "";
}

// The six parameter rollouts (map indices), in panel order.
enum TerrainRollout : int {
  // Values start at 0 and serve as map indices, so moving an entry changes both the panel order
  // and the index of those after it.
  kTerrainRollout,
  kErosionRollout,
  kRiverRollout,
  kRenderRollout,
  kBrushRollout,
  kExportRollout,
  // Stays last so that its value is the number of rollouts, now 6.
  kRolloutCount
};
// A rollout added to the enum stops the build here until the resource constant is raised to match.
static_assert(kRolloutCount == res::kTerrainRolloutCount);

// Group boxes in dialog order (rows of a group appear in id order inside it).
enum TerrainGroup : int {
  // Each value is also the position of the group's row in kGroups, for example kStrataGroup is 5
  // and kGroups[5] is the strata row. Insert or move a group in both places together.
  kTerrainGroup,
  kShapeGroup,
  // Drawn before the hydraulic group although its ids (42 to 47) are higher than 10 to 15: this
  // order places the boxes, ids only the rows inside them.
  kDropletsGroup,
  kHydraulicGroup,
  kThermalGroup,
  kStrataGroup,
  kRiverGroup,
  // Holds just the snow line and shares the river rollout.
  kPreviewGroup,
  kRenderDetailGroup,
  kCloseupGroup,
  kDisplacementGroup,
  kCapGroup,
  kBrushGroup,
  kTextureExportGroup,
};

// clang-format off
inline constexpr ParamGroupRow kGroups[] = {
    {res::kGroupTerrain, kTerrainRollout},
    {res::kGroupShape, kTerrainRollout},
    {res::kGroupDroplets, kErosionRollout},
    {res::kGroupHydraulic, kErosionRollout},
    {res::kGroupThermal, kErosionRollout},
    {res::kGroupStrata, kErosionRollout},
    {res::kGroupRiver, kRiverRollout},
    {res::kGroupPreview, kRiverRollout},
    {res::kGroupRenderDetail, kRenderRollout},
    {res::kGroupCloseup, kRenderRollout},
    {res::kGroupDisplacement, kRenderRollout},
    {res::kGroupCap, kRenderRollout},
    {res::kGroupBrush, kBrushRollout},
    {res::kGroupTextureExport, kExportRollout},
};
// clang-format on

using namespace param_rows;

// clang-format off
inline constexpr ParamRow<TerrainEffect> kParams[] = {
    world(kSize, "size", "Size:", 1000.0f, 1.0f, 10000000.0f, 1.0f, kTerrainRollout, kTerrainGroup, TerrainEffect::kSolve),
    integer(kResolution, "resolution", "Viewport grid:", 512, 16, 2048, 1, kTerrainRollout, kTerrainGroup, TerrainEffect::kSolve),
    world(kHeight, "height", "Height:", 250.0f, 0.0f, 1000000.0f, 1.0f, kTerrainRollout, kTerrainGroup, TerrainEffect::kSolve),
    world(kFeatureSize, "featureSize", "Feature size:", 600.0f, 1.0f, 10000000.0f, 1.0f, kTerrainRollout, kTerrainGroup, TerrainEffect::kSolve),
    integer(kSeed, "seed", "Seed:", 1, 0, 99999, 1, kTerrainRollout, kTerrainGroup, TerrainEffect::kSolve),
    integer(kOctaves, "octaves", "Detail (octaves):", 10, 1, 14, 1, kTerrainRollout, kTerrainGroup, TerrainEffect::kSolve),
    real(kRidge, "ridge", "Ridges (0-1):", 0.5f, 0.0f, 1.0f, 0.01f, kTerrainRollout, kTerrainGroup, TerrainEffect::kSolve),
    real(kWarp, "warp", "Domain warp:", 0.35f, 0.0f, 2.0f, 0.01f, kTerrainRollout, kTerrainGroup, TerrainEffect::kSolve),
    real(kOffsetX, "offsetX", "Offset X:", 0.0f, -10000.0f, 10000.0f, 0.01f, kTerrainRollout, kTerrainGroup, TerrainEffect::kSolve),
    real(kOffsetY, "offsetY", "Offset Y:", 0.0f, -10000.0f, 10000.0f, 0.01f, kTerrainRollout, kTerrainGroup, TerrainEffect::kSolve),
    integer(kErosionIters, "erosionIters", "Iterations:", 160, 0, 5000, 1, kErosionRollout, kHydraulicGroup, TerrainEffect::kSolve),
    real(kRain, "rain", "Rain:", 0.012f, 0.0f, 0.2f, 0.001f, kErosionRollout, kHydraulicGroup, TerrainEffect::kSolve),
    real(kCapacity, "capacity", "Sediment capacity:", 0.8f, 0.0f, 10.0f, 0.01f, kErosionRollout, kHydraulicGroup, TerrainEffect::kSolve),
    real(kErodeRate, "erodeRate", "Erosion rate:", 0.25f, 0.0f, 1.0f, 0.01f, kErosionRollout, kHydraulicGroup, TerrainEffect::kSolve),
    real(kDepositRate, "depositRate", "Deposition rate:", 0.25f, 0.0f, 1.0f, 0.01f, kErosionRollout, kHydraulicGroup, TerrainEffect::kSolve),
    real(kEvaporation, "evaporation", "Evaporation:", 0.015f, 0.0f, 0.5f, 0.001f, kErosionRollout, kHydraulicGroup, TerrainEffect::kSolve),
    integer(kThermalIters, "thermalIters", "Thermal iterations:", 30, 0, 2000, 1, kErosionRollout, kThermalGroup, TerrainEffect::kSolve),
    real(kTalus, "talus", "Talus angle (deg):", 36.0f, 5.0f, 85.0f, 0.5f, kErosionRollout, kThermalGroup, TerrainEffect::kSolve),
    reference(kRiverNode, "riverNode", "River spline:", ParamType::kNode, kRiverRollout, kRiverGroup, TerrainEffect::kSolve),
    world(kRiverWidth, "riverWidth", "River width:", 40.0f, 0.0f, 100000.0f, 0.5f, kRiverRollout, kRiverGroup, TerrainEffect::kSolve),
    world(kRiverDepth, "riverDepth", "River depth:", 12.0f, 0.0f, 100000.0f, 0.5f, kRiverRollout, kRiverGroup, TerrainEffect::kSolve),
    real(kSnowLine, "snowLine", "Snow line (0-1):", 0.72f, 0.0f, 1.01f, 0.01f, kRiverRollout, kPreviewGroup, TerrainEffect::kMeshOnly),
    checkBox(kUseGpu, "useGPU", "Use GPU (CUDA)", true, kRenderRollout, kRenderDetailGroup, TerrainEffect::kSolve),
    dropDown(kType, "type", "Landform:", 0, res::kLandformNames, kTerrainRollout, kTerrainGroup, TerrainEffect::kSolve),
    real(kHeightCurve, "heightCurve", "Height curve:", 1.0f, 0.2f, 5.0f, 0.01f, kTerrainRollout, kShapeGroup, TerrainEffect::kSolve),
    integer(kTerraces, "terraces", "Terraces:", 0, 0, 64, 1, kTerrainRollout, kShapeGroup, TerrainEffect::kSolve),
    real(kTerraceSharp, "terraceSharp", "Terrace sharpness:", 0.5f, 0.0f, 1.0f, 0.01f, kTerrainRollout, kShapeGroup, TerrainEffect::kSolve),
    real(kPlateau, "plateau", "Plateau (cut peaks):", 0.0f, 0.0f, 0.95f, 0.01f, kTerrainRollout, kShapeGroup, TerrainEffect::kSolve),
    real(kIsland, "island", "Edge falloff (island):", 0.0f, 0.0f, 1.0f, 0.01f, kTerrainRollout, kShapeGroup, TerrainEffect::kSolve),
    integer(kStrata, "strata", "Rock strata layers:", 0, 0, 100, 1, kErosionRollout, kStrataGroup, TerrainEffect::kSolve),
    real(kStrataHardness, "strataHardness", "Strata hardness:", 0.6f, 0.0f, 1.0f, 0.01f, kErosionRollout, kStrataGroup, TerrainEffect::kSolve),
    checkBox(kRenderDetail, "renderDetail", "Render at real-world resolution", false, kRenderRollout, kRenderDetailGroup, TerrainEffect::kRenderOnly),
    world(kRenderCell, "renderCell", "Render cell size:", 1.0f, 0.01f, 100000.0f, 0.01f, kRenderRollout, kRenderDetailGroup, TerrainEffect::kRenderOnly),
    real(kDetailAmount, "detailAmount", "Fine detail amount:", 1.0f, 0.0f, 2.0f, 0.01f, kRenderRollout, kRenderDetailGroup, TerrainEffect::kSolve),
    integer(kDetailErosion, "detailErosion", "Fine settling steps:", 20, 0, 1000, 1, kRenderRollout, kRenderDetailGroup, TerrainEffect::kSolve),
    checkBox(kCap, "cap", "Cap (closed solid)", true, kRenderRollout, kCapGroup, TerrainEffect::kMeshOnly),
    world(kCapDepth, "capDepth", "Base thickness:", 20.0f, 0.0f, 1000000.0f, 0.5f, kRenderRollout, kCapGroup, TerrainEffect::kMeshOnly),
    dropDown(kBrushMode, "brushMode", "Brush:", 0, res::kBrushModeNames, kBrushRollout, kBrushGroup, TerrainEffect::kBrush),
    world(kBrushRadius, "brushRadius", "Radius:", 50.0f, 0.1f, 1000000.0f, 0.5f, kBrushRollout, kBrushGroup, TerrainEffect::kBrush),
    real(kBrushStrength, "brushStrength", "Strength:", 0.5f, 0.0f, 1.0f, 0.01f, kBrushRollout, kBrushGroup, TerrainEffect::kBrush),
    dropDown(kBrushLayer, "brushLayer", "Paint layer:", 0, res::kPaintLayerNames, kBrushRollout, kBrushGroup, TerrainEffect::kBrush),
    integer(kSmoothIters, "smoothIters", "Final smoothing:", 0, 0, 50, 1, kTerrainRollout, kShapeGroup, TerrainEffect::kSolve),
    integer(kDroplets, "droplets", "Droplets (thousands):", 200, 0, 20000, 10, kErosionRollout, kDropletsGroup, TerrainEffect::kSolve),
    integer(kDropRadius, "dropRadius", "Droplet radius:", 2, 1, 6, 1, kErosionRollout, kDropletsGroup, TerrainEffect::kSolve),
    real(kDropErode, "dropErode", "Droplet erosion:", 0.3f, 0.0f, 1.0f, 0.01f, kErosionRollout, kDropletsGroup, TerrainEffect::kSolve),
    real(kDropDeposit, "dropDeposit", "Droplet deposition:", 0.3f, 0.0f, 1.0f, 0.01f, kErosionRollout, kDropletsGroup, TerrainEffect::kSolve),
    real(kDropInertia, "dropInertia", "Droplet inertia:", 0.05f, 0.0f, 0.95f, 0.01f, kErosionRollout, kDropletsGroup, TerrainEffect::kSolve),
    real(kDropCapacity, "dropCapacity", "Droplet capacity:", 4.0f, 0.0f, 20.0f, 0.1f, kErosionRollout, kDropletsGroup, TerrainEffect::kSolve),
    real(kTerraceTilt, "terraceTilt", "Strata tilt (deg):", 0.0f, 0.0f, 60.0f, 0.5f, kTerrainRollout, kShapeGroup, TerrainEffect::kSolve),
    real(kTerraceDir, "terraceDir", "Strata direction:", 0.0f, -360.0f, 360.0f, 1.0f, kTerrainRollout, kShapeGroup, TerrainEffect::kSolve),
    real(kTerraceNoise, "terraceNoise", "Strata unevenness:", 0.0f, 0.0f, 1.0f, 0.01f, kTerrainRollout, kShapeGroup, TerrainEffect::kSolve),
    checkBox(kAdaptive, "adaptive", "Dense near the camera", true, kRenderRollout, kCloseupGroup, TerrainEffect::kRenderOnly),
    integer(kAdaptiveGrid, "adaptiveGrid", "Camera mesh grid:", 3072, 256, 4096, 64, kRenderRollout, kCloseupGroup, TerrainEffect::kRenderOnly),
    world(kCloseupHeight, "closeupHeight", "Detail height:", 6.0f, 0.0f, 100000.0f, 0.05f, kRenderRollout, kCloseupGroup, TerrainEffect::kRenderOnly),
    world(kCloseupSize, "closeupSize", "Detail size:", 40.0f, 0.01f, 1000000.0f, 0.1f, kRenderRollout, kCloseupGroup, TerrainEffect::kRenderOnly),
    dropDown(kDetailStyle, "detailStyle", "Detail style:", 0, res::kDetailStyleNames, kRenderRollout, kCloseupGroup, TerrainEffect::kRenderOnly),
    integer(kDetailSeed, "detailSeed", "Detail seed:", 0, 0, 99999, 1, kRenderRollout, kCloseupGroup, TerrainEffect::kRenderOnly),
    reference(kDispMap, "dispMap", "Displace map:", ParamType::kTexmap, kRenderRollout, kDisplacementGroup, TerrainEffect::kRenderOnly),
    world(kDispAmount, "dispAmount", "Map height:", 0.0f, -100000.0f, 100000.0f, 0.05f, kRenderRollout, kDisplacementGroup, TerrainEffect::kRenderOnly),
    world(kDispTile, "dispTile", "Map tile size:", 20.0f, 0.01f, 1000000.0f, 0.1f, kRenderRollout, kDisplacementGroup, TerrainEffect::kRenderOnly),
    dropDown(kPaintRes, "paintRes", "Paint detail:", 1, res::kPaintResNames, kBrushRollout, kBrushGroup, TerrainEffect::kPaint),
    real(kBrushHardness, "brushHardness", "Hardness:", 0.4f, 0.0f, 1.0f, 0.01f, kBrushRollout, kBrushGroup, TerrainEffect::kBrush),
    real(kBrushNoise, "brushNoise", "Edge noise:", 0.0f, 0.0f, 1.0f, 0.01f, kBrushRollout, kBrushGroup, TerrainEffect::kBrush),
    dropDown(kExportRes, "exportRes", "Texture size:", 2, res::kExportResNames, kExportRollout, kTextureExportGroup, TerrainEffect::kExport),
    checkBox(kExportColor, "exportColor", "Colour (diffuse)", true, kExportRollout, kTextureExportGroup, TerrainEffect::kExport),
    checkBox(kExportNormal, "exportNormal", "Normal map", true, kExportRollout, kTextureExportGroup, TerrainEffect::kExport),
    checkBox(kExportAo, "exportAO", "Ambient occlusion", true, kExportRollout, kTextureExportGroup, TerrainEffect::kExport),
    checkBox(kExportHeight, "exportHeight", "Height (16-bit)", true, kExportRollout, kTextureExportGroup, TerrainEffect::kExport),
    checkBox(kExportRough, "exportRough", "Roughness", true, kExportRollout, kTextureExportGroup, TerrainEffect::kExport),
    checkBox(kExportLayers, "exportLayers", "Layer masks (material + painted)", true, kExportRollout, kTextureExportGroup, TerrainEffect::kExport),
    checkBox(kExportMasks, "exportMasks", "Terrain masks (slope, flow, cavity...)", true, kExportRollout, kTextureExportGroup, TerrainEffect::kExport),
    checkBox(kExportApply, "exportApply", "Apply the baked material", true, kExportRollout, kTextureExportGroup, TerrainEffect::kExport),
    real(kAoReach, "aoReach", "AO reach (of size):", 0.02f, 0.001f, 0.25f, 0.001f, kExportRollout, kTextureExportGroup, TerrainEffect::kExport),
};
// clang-format on

inline constexpr int kCount = int(std::size(kParams));
// Ids 0 to 72 make 73 rows, so a missing or extra row fails here. Raise the number with each new
// parameter. Two swapped rows would leave the count unchanged.
static_assert(kCount == 73);
// Runs at compile time, so a table that fails it does not build. Both arrays are passed because
// they overlap: the kSnowLine row names kRiverRollout, and so does the kGroups row of its group,
// and the two have to agree.
static_assert(rowsWellFormed(kParams, kGroups));

}  // namespace terrain_param
