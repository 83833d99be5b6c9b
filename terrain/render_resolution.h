// How fine a render-detail solve is: a render asks for one vertex per renderCell scene units
// plus one, and no render or export solve runs above 4096 cells a side.
#pragma once

#include <algorithm>
#include <cmath>

#include "solver/settings.h"

// ceil(size / max(renderCell, 0.001)) + 1 (a cell too small to count saturates instead of
// overflowing).
inline int renderGridAsked(float size, float renderCell) {
  const double cells = std::ceil(double(size) / std::max(double(renderCell), 0.001));
  return int(std::min(cells, 1e9)) + 1;
}

// The resolution a render-detail solve runs at for asked cells a side.
inline int renderResolutionFor(int asked) {
  return std::min(asked, trn::kMaxRenderResolution);
}
