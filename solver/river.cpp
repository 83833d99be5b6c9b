// River polyline with a bed that never rises along the spline, and the CPU pass of carving
// (one pass over the rows, rowPass).
#include "solver/river.h"

#include <vector>

#include "solver/generation.h"
#include "solver/row_pass.h"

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

namespace {

TRN_CPU_CLONES void riverRow(const trn::Grid& grid, const trn::GenC& g, int y, float* best,
                             float* bed) {
  const trn::Grid gl = grid;
  const int n = gl.n;
  for (int x = 0; x < n; ++x) {
    best[x] = 1e30f;
    bed[x] = 0.0f;
  }
  const float py = static_cast<float>(y);
  for (int k = 0; k + 1 < gl.riverCount; ++k) {
    float segment[6];
    for (int c = 0; c < 6; ++c) segment[c] = gl.riverPoints[3 * k + c];
#pragma omp simd
    for (int x = 0; x < n; ++x)
      trn::riverSegment(static_cast<float>(x), py, segment, best[x], bed[x]);
  }
  for (int x = 0; x < n; ++x) trn::riverCarve(x + y * n, gl, g, best[x], bed[x]);
}

}  // namespace

void runRiver(const trn::Grid& grid, const trn::GenC& g, const trn::EroC& e) {
  const int n = grid.n;
  if (grid.riverCount < 2) {
    trn::rowPass(n, [&](int y) {
      for (int x = 0; x < n; ++x) trn::riverCell(x, y, grid, g, e);
    });
    return;
  }
  // A row's nearest distances and beds, for whichever thread runs it (small beside the row's
  // work: every cell against every segment).
  trn::rowPass(n, [&](int y) {
    std::vector<float> scratch(2 * static_cast<size_t>(n));
    riverRow(grid, g, y, scratch.data(), scratch.data() + n);
  });
}
