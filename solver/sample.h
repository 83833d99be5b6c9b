// Bilinear sampling of an n x n row-major float grid at fractional grid coordinates.
// Coordinates are clamped to the grid; the last row and column repeat at the border.
#pragma once

#include <cmath>

#include "solver/hd.h"
#include "solver/scalar.h"

namespace trn {

// The value at fraction (tx, ty) between four corner values: v00 at (0, 0), v10 at (1, 0), v01 at
// (0, 1), v11 at (1, 1); first along x, then along y.
TRN_HD inline float bilinearCorners(float v00, float v10, float v01, float v11, float tx,
                                    float ty) {
  const float a = v00 + (v10 - v00) * tx;
  const float b = v01 + (v11 - v01) * tx;
  return a + (b - a) * ty;
}

// field: n x n floats, index x + y·n. fx, fy in grid cells; clamped to 0..n-1 (NaN goes to an
// edge rather than outside the grid).
TRN_HD inline float sampleBilinear(const float* field, int n, float fx, float fy) {
  const float hi = static_cast<float>(n - 1);
  fx = fx > 0.0f ? minf(fx, hi) : 0.0f;
  fy = fy > 0.0f ? minf(fy, hi) : 0.0f;
  const int x0 = static_cast<int>(fx);
  const int y0 = static_cast<int>(fy);
  const int x1 = x0 + 1 < n ? x0 + 1 : x0;
  const int y1 = y0 + 1 < n ? y0 + 1 : y0;
  const float tx = fx - static_cast<float>(x0);
  const float ty = fy - static_cast<float>(y0);
  const float* r0 = field + static_cast<long long>(y0) * n;
  const float* r1 = field + static_cast<long long>(y1) * n;
  return bilinearCorners(r0[x0], r0[x1], r1[x0], r1[x1], tx, ty);
}

}  // namespace trn
