// The clamps applied to SolveSettings when they are filled from parameters.
#include "solver/settings.h"

#include <algorithm>

void clampSolveSettings(SolveSettings& s) {
  // The bound first: a NaN size (from a damaged scene, say) becomes 1 as well.
  s.size = std::max(1.0f, s.size);
  s.resolution = trn::clampResolution(s.resolution);
}
