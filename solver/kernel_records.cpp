// Builders of the kernel records from SolveSettings: cell size, unit conversions (degrees to
// radians, scene units to cell units) and the clamps of the few fields a kernel could not use
// as given.
#include "solver/kernel_records.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegToRad = 0.0174533f;
// Fields a kernel indexes with (octave tables, the droplet footprint): held to their ranges even
// when a caller skipped clampSolveSettings.
constexpr auto kOctaves = trn::solveField(&SolveSettings::octaves);
constexpr auto kDropRadius = trn::solveField(&SolveSettings::dropRadius);

float cellSize(const SolveSettings& s, int n) {
  return s.size / static_cast<float>(std::max(n - 1, 1));
}

}  // namespace

trn::GenC makeGenC(const SolveSettings& s, int n, const float* sculpt) {
  const float cell = cellSize(s, n);
  const float tanTilt = std::tan(s.terraceTilt * kDegToRad);
  const float dir = s.terraceDir * kDegToRad;
  const float tiltScale = std::max(s.height, 1.0f);
  const float* base = sculpt ? sculpt : s.sculptGrid;
  trn::GenC g{};
  g.n = n;
  g.seed = s.seed;
  g.octaves = std::clamp(s.octaves, kOctaves.lo, kOctaves.hi);
  g.freq = cell / std::max(s.featureSize, 0.001f);
  g.heightCells = s.height / cell;
  g.ridge = s.ridge;
  g.warp = s.warp;
  g.offsetX = s.offsetX;
  g.offsetY = s.offsetY;
  g.riverHalfWidth = s.riverWidth * 0.5f / cell;
  g.riverDepthCells = s.riverDepth / cell;
  g.type = s.type;
  g.terraces = s.terraces;
  g.heightCurve = s.heightCurve;
  g.terraceSharp = s.terraceSharp;
  g.plateau = s.plateau;
  g.island = s.island;
  g.tiltX = std::cos(dir) * tanTilt * s.size / tiltScale;
  g.tiltY = std::sin(dir) * tanTilt * s.size / tiltScale;
  g.terraceNoise = s.terraceNoise;
  g.baseGrid = (base && s.sculptRes > 1) ? base : nullptr;
  g.baseRes = s.sculptRes;
  g.invCell = 1.0f / cell;
  return g;
}

trn::EroC makeEroC(const SolveSettings& s, const trn::GenC& g) {
  trn::EroC e{};
  e.dt = 0.05f;
  e.gravity = 9.81f;
  e.rainRate = s.rain * 10.0f;
  e.capacity = s.capacity;
  e.erodeRate = s.erodeRate;
  e.depositRate = s.depositRate;
  e.evapRate = s.evaporation * 10.0f;
  e.fullDepth = 1.0f;
  e.minSlope = 0.03f;
  // The river only rains when it has at least one segment (two points, four floats).
  e.riverRain = s.riverSamples.size() >= 4 ? s.rain * 60.0f : 0.0f;
  e.talusTan = std::tan(s.talus * 3.1415927f / 180.0f);
  e.talusRate = 0.5f;
  e.strataFreq = s.strata > 0
                     ? static_cast<float>(s.strata) * 6.2831855f / std::max(g.heightCells, 0.001f)
                     : 0.0f;
  e.strataHardness = s.strataHardness;
  return e;
}

trn::DropC makeDropC(const SolveSettings& s, const trn::GenC& g) {
  trn::DropC d{};
  d.n = g.n;
  d.steps = 48;
  d.radius = std::clamp(s.dropRadius, kDropRadius.lo, kDropRadius.hi);
  d.dropSeed = static_cast<int32_t>(static_cast<uint32_t>(s.seed) * 977u + 13u);
  d.dropInertia = s.dropInertia;
  d.dropCapacity = s.dropCapacity;
  d.minCapacity = 0.01f;
  d.dropErode = s.dropErode;
  d.dropDeposit = s.dropDeposit;
  d.dropEvaporation = 0.02f;
  d.dropGravity = 4.0f;
  d.heightScale = static_cast<float>(g.n) / (std::max(g.heightCells, 1.0f) * 256.0f);
  return d;
}

trn::UpC makeUpC(const SolveSettings& s, int coarseN, int fineN, const float* coarseHeight,
                 const float* coarseWaterSum, const float* coarseChange, const float* coarseRiver) {
  trn::UpC u{};
  u.coarseN = coarseN;
  u.ratio = static_cast<float>(coarseN - 1) / static_cast<float>(std::max(fineN - 1, 1));
  u.detailAmount = s.detailAmount;
  u.detailWave = static_cast<float>(fineN - 1) / 40.0f;
  u.seed = s.seed;
  u.coarseHeight = coarseHeight;
  u.coarseWaterSum = coarseWaterSum;
  u.coarseChange = coarseChange;
  u.coarseRiver = coarseRiver;
  return u;
}
