// The terrain's ground height at (u, v) as the brushes read it: a bilinear sample of the chosen
// source heights (cell units) times the cell size, in scene units; 0 before the first solve.
#pragma once

#include "solver/sample.h"
#include "terrain/mask_queries.h"

namespace brush {

inline float groundHeight(const SampleSource& s, float size, float u, float v) {
  const size_t count = static_cast<size_t>(s.n) * static_cast<size_t>(s.n);
  if (s.n < 2 || s.heights == nullptr || s.heightCount != count) return 0.0f;
  const float o = static_cast<float>(s.n - 1);
  return trn::sampleBilinear(s.heights, s.n, o * u, o * v) * size / o;
}

}  // namespace brush
