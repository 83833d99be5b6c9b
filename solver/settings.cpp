// The ranges of the settings fields and the clamp that applies them. The ranges of the fields
// filled from terrain parameters are the parameters' own, so a record filled from any
// parameter block (a damaged scene, a script, a command line) is one the artist could have set.
#include "solver/settings.h"

#include <algorithm>
#include <cmath>

namespace trn {

namespace {

// Field order of SolveSettings; unnamed fields (river samples, sculpt grid) are not clamped.
constexpr FloatFieldRange kFloatRanges[] = {
    {"size", &SolveSettings::size, 1.0f, 10000000.0f},
    {"height", &SolveSettings::height, 0.0f, 1000000.0f},
    {"featureSize", &SolveSettings::featureSize, 1.0f, 10000000.0f},
    {"ridge", &SolveSettings::ridge, 0.0f, 1.0f},
    {"warp", &SolveSettings::warp, 0.0f, 2.0f},
    {"offsetX", &SolveSettings::offsetX, -10000.0f, 10000.0f},
    {"offsetY", &SolveSettings::offsetY, -10000.0f, 10000.0f},
    {"rain", &SolveSettings::rain, 0.0f, 0.2f},
    {"capacity", &SolveSettings::capacity, 0.0f, 10.0f},
    {"erodeRate", &SolveSettings::erodeRate, 0.0f, 1.0f},
    {"depositRate", &SolveSettings::depositRate, 0.0f, 1.0f},
    {"evaporation", &SolveSettings::evaporation, 0.0f, 0.5f},
    {"talus", &SolveSettings::talus, 5.0f, 85.0f},
    {"riverWidth", &SolveSettings::riverWidth, 0.0f, 100000.0f},
    {"riverDepth", &SolveSettings::riverDepth, 0.0f, 100000.0f},
    {"heightCurve", &SolveSettings::heightCurve, 0.2f, 5.0f},
    {"terraceSharp", &SolveSettings::terraceSharp, 0.0f, 1.0f},
    {"plateau", &SolveSettings::plateau, 0.0f, 0.95f},
    {"island", &SolveSettings::island, 0.0f, 1.0f},
    {"strataHardness", &SolveSettings::strataHardness, 0.0f, 1.0f},
    {"dropErode", &SolveSettings::dropErode, 0.0f, 1.0f},
    {"dropDeposit", &SolveSettings::dropDeposit, 0.0f, 1.0f},
    {"dropInertia", &SolveSettings::dropInertia, 0.0f, 0.95f},
    {"dropCapacity", &SolveSettings::dropCapacity, 0.0f, 20.0f},
    {"terraceTilt", &SolveSettings::terraceTilt, 0.0f, 60.0f},
    {"terraceDir", &SolveSettings::terraceDir, -360.0f, 360.0f},
    {"terraceNoise", &SolveSettings::terraceNoise, 0.0f, 1.0f},
    {"detailAmount", &SolveSettings::detailAmount, 0.0f, 2.0f},
};

// The sculpt side and revision are the caller's (the side must match the grid it points at;
// the revision is only hashed), so they are not clamped.
constexpr IntFieldRange kIntRanges[] = {
    {"resolution", &SolveSettings::resolution, kMinResolution, kMaxResolution, false},
    {"seed", &SolveSettings::seed, 0, 99999, false},
    {"octaves", &SolveSettings::octaves, 1, 14, false},
    {"erosionIters", &SolveSettings::erosionIters, 0, 5000, false},
    {"thermalIters", &SolveSettings::thermalIters, 0, 2000, false},
    {"type", &SolveSettings::type, 0, 5, true},
    {"terraces", &SolveSettings::terraces, 0, 64, false},
    {"strata", &SolveSettings::strata, 0, 100, false},
    {"smoothIters", &SolveSettings::smoothIters, 0, 50, false},
    {"droplets", &SolveSettings::droplets, 0, 20000, false},
    {"dropRadius", &SolveSettings::dropRadius, 1, 6, false},
    {"renderResolution", &SolveSettings::renderResolution, 0, kMaxRenderResolution, false},
    {"detailErosion", &SolveSettings::detailErosion, 0, 1000, false},
};

}  // namespace

std::span<const FloatFieldRange> floatFieldRanges() {
  return kFloatRanges;
}

std::span<const IntFieldRange> intFieldRanges() {
  return kIntRanges;
}

}  // namespace trn

void clampSolveSettings(SolveSettings& s) {
  static const SolveSettings defaults;
  // The bound first: a NaN size (from a damaged scene, say) becomes 1 rather than the default.
  s.size = std::max(1.0f, s.size);
  for (const trn::FloatFieldRange& r : trn::floatFieldRanges()) {
    float& v = s.*r.field;
    v = std::isnan(v) ? defaults.*r.field : std::clamp(v, r.lo, r.hi);
  }
  for (const trn::IntFieldRange& r : trn::intFieldRanges()) {
    int& v = s.*r.field;
    if (r.outsideToDefault && (v < r.lo || v > r.hi))
      v = defaults.*r.field;
    else
      v = std::clamp(v, r.lo, r.hi);
  }
}
