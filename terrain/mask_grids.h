// The six mask grids of a solve result. Wetness, deposition and flow are normalised solver
// fields; cavity and ridges compare the heights with a twice box-blurred copy; talus marks gentle
// cells at the foot of blurred steep ground.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "solver/scalar.h"
#include "solver/settings.h"

// Six n x n grids in 0..1, row-major like the solve grid, and the result's surface height range in
// scene units.
struct MaskGrids {
  std::vector<float> wetness;
  std::vector<float> deposition;
  std::vector<float> flow;
  std::vector<float> cavity;
  std::vector<float> ridges;
  std::vector<float> talus;
  float lowestZ = 0.0f;
  float highestZ = 1.0f;
};

// Per-cell parts of the masks, shared with the terrain mesh.

// Central-difference gradient of an n x n height grid in cell units, neighbours clamped to the
// grid, so an edge cell takes half the one-sided difference.
inline void cellGradient(const float* h, int n, int x, int y, float& gx, float& gy) {
  const int xl = x > 0 ? x - 1 : 0, xr = x + 1 < n ? x + 1 : n - 1;
  const int yl = y > 0 ? y - 1 : 0, yr = y + 1 < n ? y + 1 : n - 1;
  const size_t row = static_cast<size_t>(y) * n;
  gx = (h[row + xr] - h[row + xl]) * 0.5f;
  gy = (h[static_cast<size_t>(yr) * n + x] - h[static_cast<size_t>(yl) * n + x]) * 0.5f;
}

// logMax = ln(1 + max(largest, 1e-6)).
inline float logMask(float value, float logMax) {
  return logf(1.0f + trn::maxf(value, 0.0f)) / logMax;
}

// Gentle ground (slope tangent s) beside steep ground (blurred slope tangent sb).
inline float talusMask(float s, float sb) {
  const float a = trn::minf(s / 0.7f, 1.0f);
  return trn::maxf(trn::minf(sb / 1.2f, 1.0f) - 0.8f * a, 0.0f) * (1.0f - a);
}

// Lowest and highest value of n floats (0 and 0 for none).
void heightRange(const float* h, size_t count, float& lowest, float& highest);

// ln(1 + max(w, 0)) / ln(1 + max(W, 1e-6)) per cell, W the largest value (at least 0).
void fillWetness(const float* waterSum, size_t count, float* out);
// max(change, 0) / max(1e-6, largest |change|) per cell.
void fillDeposition(const float* heightChange, size_t count, float* out);

// All six masks of a result of resolution N on a terrain of side size (scene units). A result
// of fewer than two cells per side, or whose heights do not hold N² values, gives empty grids
// (queries on them fail) and the range 0..1.
MaskGrids deriveMaskGrids(const SolveResult& result, float size);
// The same into out, reusing its storage (a rebuild in place does not allocate the grids again).
void deriveMaskGrids(const SolveResult& result, float size, MaskGrids& out);

// Separable box filter of radius r on an n x n grid: each output is the mean of the inputs within
// r cells along the row, then along the column, the window cut at the grid edge. src and dst may
// be the same array. scratch, when given, holds n·n floats and is used for the horizontal pass.
void boxBlur(const float* src, float* dst, int n, int r, float* scratch = nullptr);

// Blur radius of the cavity, ridge and talus masks for a grid of n per side.
inline int maskBlurRadius(int n) {
  const int r = n / 200;
  return r >= 3 ? r : 2;
}
