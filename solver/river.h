// River carving: the sampled spline becomes a polyline whose bed level only descends along the
// spline (running minimum of the generated surface less the river depth); every cell is pulled
// down towards the bed of its nearest segment, fully in the channel and smoothly on the banks.
#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <vector>

#include "solver/hd.h"
#include "solver/kernel_records.h"
#include "solver/scalar.h"

namespace trn {

// One segment of the nearest-segment search for point (px, py): p holds the segment's two
// (x, y, bed) triples. Replaces (best, bed) when the segment is strictly nearer, so the first of
// equally near segments wins.
TRN_HD inline void riverSegment(float px, float py, const float* p, float& best, float& bed) {
  const float ax = p[0], ay = p[1], ba = p[2];
  const float dx = p[3] - ax, dy = p[4] - ay;
  const float len = dx * dx + dy * dy;
  float t = len > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / len : 0.0f;
  t = clampf(t, 0.0f, 1.0f);
  const float qx = ax + t * dx - px;
  const float qy = ay + t * dy - py;
  const float q = qx * qx + qy * qy;
  const bool nearer = q < best;
  const float b = ba + (p[5] - ba) * t;
  best = nearer ? q : best;
  bed = nearer ? b : bed;
}

// Carve of cell i from its squared distance `best` to the polyline and the bed level there.
TRN_HD inline void riverCarve(int i, const Grid& g, const GenC& gc, float best, float bed) {
  const float dist = sqrtf(best);
  const float hw = maxf(gc.riverHalfWidth, 0.5f);
  const float k = 1.0f - clampf((dist - hw) / (2.0f * hw), 0.0f, 1.0f);
  const float a = k * k * (3.0f - 2.0f * k);
  const float h = g.height[i];
  g.height[i] = h + (minf(h, bed) - h) * a;
  g.riverMask[i] = dist <= hw ? 1.0f : a;
}

// kRiver: carves cell (x, y) towards the bed of the nearest polyline segment and writes its
// river coverage (1 inside the channel, a smooth bank weight out to three half-widths). Without
// a polyline (fewer than two points) it only writes riverMask = 0.
TRN_HD inline void riverCell(int x, int y, const Grid& g, const GenC& gc, const EroC&) {
  const int i = x + y * g.n;
  assert(g.riverCount < 2 || g.riverPoints);
  if (g.riverCount < 2) {
    g.riverMask[i] = 0.0f;
    return;
  }
  const float px = static_cast<float>(x);
  const float py = static_cast<float>(y);
  float best = 1e30f, bed = 0.0f;
  for (int k = 0; k + 1 < g.riverCount; ++k)
    riverSegment(px, py, g.riverPoints + 3 * static_cast<ptrdiff_t>(k), best, bed);
  riverCarve(i, g, gc, best, bed);
}

}  // namespace trn

// River polyline from the river samples ((x, y) pairs in grid coordinates of g's grid): one
// (x, y, bed) triple per sample, the bed being the running minimum of cellHeight at the
// sample's nearest cell less riverDepthCells. Empty for fewer than two samples.
std::vector<float> buildRiverPolyline(const std::vector<float>& samples, const trn::GenC& g);

// CPU pass of river carving over all rows (rowPass). Each row runs the segment
// search segment by segment across the whole row (vectorised), with the same per-cell steps as
// riverCell in the same order.
void runRiver(const trn::Grid& grid, const trn::GenC& g, const trn::EroC& e);
