// River polyline with a bed that never rises along the spline, and the CPU pass of carving
// (one OpenMP parallel region over the rows, static schedule).
#include "solver/river.h"

#include "solver/generation.h"

namespace {

// Nearest cell index of a sample coordinate: trunc(v + 0.5), clamped to 0..n-1. Samples far
// outside the grid (or not finite) land on the border rather than overflowing the conversion.
int nearestCell(float v, int n) {
  const float r = v + 0.5f;
  if (!(r > 0.0f)) return 0;
  if (r >= static_cast<float>(n - 1)) return n - 1;
  return static_cast<int>(r);
}

}  // namespace

std::vector<float> buildRiverPolyline(const std::vector<float>& samples, const trn::GenC& g) {
  std::vector<float> points;
  const size_t count = samples.size() / 2;
  if (count < 2) return points;
  points.reserve(count * 3);
  float prev = 1e30f;
  for (size_t k = 0; k < count; ++k) {
    const float x = samples[2 * k], y = samples[2 * k + 1];
    const int cx = nearestCell(x, g.n), cy = nearestCell(y, g.n);
    const float b = trn::minf(trn::cellHeight(cx, cy, g) - g.riverDepthCells, prev);
    points.push_back(x);
    points.push_back(y);
    points.push_back(b);
    prev = b;
  }
  return points;
}

void runRiver(const trn::Grid& grid, const trn::GenC& g, const trn::EroC& e) {
  const int n = grid.n;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) trn::riverCell(x, y, grid, g, e);
}
