// The terrain's parameter block: ids of its 73 parameters, the block descriptor (built once,
// attached to the terrain's class descriptor, with its six rollouts and their dialog layouts)
// and the validator of the river pick button.
#pragma once

#include "host/param_block.h"

namespace terrain_param {
// Parameter ids: what saved scenes store. Never renumber.
enum : ParamId {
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
  kErosionIters = 10,
  kRain = 11,
  kCapacity = 12,
  kErodeRate = 13,
  kDepositRate = 14,
  kEvaporation = 15,
  kThermalIters = 16,
  kTalus = 17,
  kRiverNode = 18,
  kRiverWidth = 19,
  kRiverDepth = 20,
  kSnowLine = 21,
  kUseGpu = 22,
  kType = 23,
  kHeightCurve = 24,
  kTerraces = 25,
  kTerraceSharp = 26,
  kPlateau = 27,
  kIsland = 28,
  kStrata = 29,
  kStrataHardness = 30,
  kRenderDetail = 31,
  kRenderCell = 32,
  kDetailAmount = 33,
  kDetailErosion = 34,
  kCap = 35,
  kCapDepth = 36,
  kBrushMode = 37,
  kBrushRadius = 38,
  kBrushStrength = 39,
  kBrushLayer = 40,
  kSmoothIters = 41,
  kDroplets = 42,
  kDropRadius = 43,
  kDropErode = 44,
  kDropDeposit = 45,
  kDropInertia = 46,
  kDropCapacity = 47,
  kTerraceTilt = 48,
  kTerraceDir = 49,
  kTerraceNoise = 50,
  kAdaptive = 51,
  kAdaptiveGrid = 52,
  kCloseupHeight = 53,
  kCloseupSize = 54,
  kDetailStyle = 55,
  kDetailSeed = 56,
  kDispMap = 57,
  kDispAmount = 58,
  kDispTile = 59,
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
  kAoReach = 72,
};
constexpr int kCount = 73;
}  // namespace terrain_param

// Accepts an empty value, or a node whose object, evaluated at the current time, is a shape.
class RiverValidator : public PBValidator {
 public:
  bool Validate(const PB2Value& v) override;
};

// The terrain's block descriptor (id 0, "params"), built on first use and attached to the
// terrain's class descriptor; its dialog layouts are registered with the rollout builder.
const ParamBlockDesc2& terrainParamBlockDesc();
