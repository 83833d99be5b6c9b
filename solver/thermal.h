// Thermal erosion and smoothing. A thermal iteration lets every cell shed a quarter of its
// largest excess over the talus line and shares it among its lower 8-neighbours in proportion
// to their excesses (two passes, material-conserving); a smoothing pass is a 3 x 3 box mean.
// After Musgrave, Kolb and Mace, "The Synthesis and Rendering of Eroded Fractal Terrains"
// (SIGGRAPH 1989).
#pragma once

#include <cassert>

#include "solver/hd.h"
#include "solver/kernel_records.h"
#include "solver/scalar.h"
#include "solver/solve_progress.h"

namespace trn {

// Horizontal distance to a diagonal neighbour, in cells.
constexpr float kDiagonal = 1.4142135f;

// Neighbour (dx, dy) of cell (x, y) in an n x n grid: whether it lies inside and its index
// (the cell's own index when it does not, so that every load stays inside the grid). Interior
// asserts that all eight neighbours exist (the CPU passes' vectorised inner cells).
template <bool Interior>
TRN_HD inline bool thermalNeighbour(int x, int y, int n, int dx, int dy, int& j) {
  const int xx = x + dx, yy = y + dy;
  assert(!Interior || (xx >= 0 && xx < n && yy >= 0 && yy < n));
  const bool inside = Interior || (xx >= 0 && xx < n && yy >= 0 && yy < n);
  j = inside ? xx + yy * n : x + y * n;
  return inside;
}

// Calls visit(dx, dy, horizontal distance) for the eight neighbours in the order (x-1, y-1),
// (x, y-1), (x+1, y-1), (x-1, y), (x+1, y), (x-1, y+1), (x, y+1), (x+1, y+1); sums over them
// round in this order on every path.
template <typename Visit>
TRN_HD inline void forEachTalusNeighbour(const Visit& visit) {
  visit(-1, -1, kDiagonal);
  visit(0, -1, 1.0f);
  visit(1, -1, kDiagonal);
  visit(-1, 0, 1.0f);
  visit(1, 0, 1.0f);
  visit(-1, 1, kDiagonal);
  visit(0, 1, 1.0f);
  visit(1, 1, kDiagonal);
}

// kTOut body: talusOut = what cell (x, y) sheds this pass (a quarter of its largest excess),
// talusExcess = the sum of its positive excesses over the talus line towards its neighbours.
// Neighbours in the order (x-1, y-1), (x, y-1), (x+1, y-1), (x-1, y), ..., (x+1, y+1).
template <bool Interior>
TRN_HD inline void tOutCellAt(int x, int y, const Grid& g, const EroC& e) {
  const int n = g.n;
  const int i = x + y * n;
  const float h = g.height[i];
  float sum = 0.0f, most = 0.0f;
  // Adding +0 for a neighbour that does not count leaves the sum unchanged: it starts at +0
  // and only grows.
  const auto visit = [&](int dx, int dy, float dist) {
    int j;
    const bool inside = thermalNeighbour<Interior>(x, y, n, dx, dy, j);
    const float ex = h - g.height[j] - e.talusTan * dist;
    const float counted = (inside & (ex > 0.0f)) ? ex : 0.0f;
    sum += counted;
    most = maxf(most, counted);
  };
  forEachTalusNeighbour(visit);
  g.talusOut[i] = e.talusRate * 0.5f * most;
  g.talusExcess[i] = sum;
}

// kTIn body: heightAlt = height - what the cell sheds + its share of what each higher
// neighbour sheds (that neighbour's excess towards this cell over its total excess).
template <bool Interior>
TRN_HD inline void tInCellAt(int x, int y, const Grid& g, const EroC& e) {
  const int n = g.n;
  const int i = x + y * n;
  const float h = g.height[i];
  float gain = 0.0f;
  const auto visit = [&](int dx, int dy, float dist) {
    int j;
    const bool inside = thermalNeighbour<Interior>(x, y, n, dx, dy, j);
    const float total = g.talusExcess[j];
    const float ex = g.height[j] - h - e.talusTan * dist;
    const float share = ex * g.talusOut[j] / total;
    const bool counts = inside & (total > 0.0f) & (ex > 0.0f);
    gain += counts ? share : 0.0f;
  };
  forEachTalusNeighbour(visit);
  g.heightAlt[i] = h - g.talusOut[i] + gain;
}

// kTOut per cell.
TRN_HD inline void tOutCell(int x, int y, const Grid& g, const GenC&, const EroC& e) {
  tOutCellAt<false>(x, y, g, e);
}

// kTIn per cell.
TRN_HD inline void tInCell(int x, int y, const Grid& g, const GenC&, const EroC& e) {
  tInCellAt<false>(x, y, g, e);
}

// kSmooth body: heightAlt = mean height of the cells of the 3 x 3 block around (x, y) that
// lie inside the grid (9 inside, 6 on an edge, 4 in a corner), summed row by row.
template <bool Interior>
TRN_HD inline void smoothCellAt(int x, int y, const Grid& g) {
  const int n = g.n;
  float sum = 0.0f;
  int count = 0;
  const auto visit = [&](int dx, int dy) {
    int j;
    const bool inside = thermalNeighbour<Interior>(x, y, n, dx, dy, j);
    sum += inside ? g.height[j] : 0.0f;
    count += inside ? 1 : 0;
  };
  visit(-1, -1);
  visit(0, -1);
  visit(1, -1);
  visit(-1, 0);
  sum += g.height[x + y * n];
  ++count;
  visit(1, 0);
  visit(-1, 1);
  visit(0, 1);
  visit(1, 1);
  g.heightAlt[x + y * n] = sum / static_cast<float>(count);
}

// kSmooth per cell; reads no record but the grid.
TRN_HD inline void smoothCell(int x, int y, const Grid& g, const GenC&, const EroC&) {
  smoothCellAt<false>(x, y, g);
}

}  // namespace trn

// count thermal iterations on the CPU, each the kTOut and kTIn passes over all rows followed by
// a swap of grid's height pointers. progress, when given, hears "thermal" k of count before
// iteration k (on the calling thread, while the other threads may be working).
void runThermalIterations(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e, int count,
                          const SolveProgress* progress);
// count smoothing passes (kSmooth over all rows, then a swap of the height pointers), reported
// as "smooth" k of count.
void runSmoothPasses(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e, int count,
                     const SolveProgress* progress);
// One thermal iteration, one smoothing pass: the above with a count of 1.
void runThermalIteration(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e);
void runSmoothPass(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e);
