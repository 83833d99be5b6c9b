// Thermal erosion and smoothing. A thermal iteration lets every cell shed a quarter of its
// largest excess over the talus line and shares it among its lower 8-neighbours in proportion
// to their excesses (two passes, material-conserving); a smoothing pass is a 3 x 3 box mean.
#pragma once

#include "solver/hd.h"
#include "solver/records.h"
#include "solver/scalar.h"

namespace trn {

// Horizontal distance to a diagonal neighbour, in cells.
constexpr float kDiagonal = 1.4142135f;

// kTOut: talusOut = what cell (x, y) sheds this pass (a quarter of its largest excess),
// talusExcess = the sum of its positive excesses over the talus line towards its neighbours.
TRN_HD inline void tOutCell(int x, int y, const Grid& g, const GenC&, const EroC& e) {
  const int n = g.n;
  const int i = x + y * n;
  const float h = g.height[i];
  float sum = 0.0f, most = 0.0f;
  for (int dy = -1; dy <= 1; ++dy) {
    const int yy = y + dy;
    if (yy < 0 || yy >= n) continue;
    for (int dx = -1; dx <= 1; ++dx) {
      const int xx = x + dx;
      if ((dx == 0 && dy == 0) || xx < 0 || xx >= n) continue;
      const float dist = (dx != 0 && dy != 0) ? kDiagonal : 1.0f;
      const float ex = h - g.height[xx + yy * n] - e.talusTan * dist;
      if (ex > 0.0f) {
        sum += ex;
        most = maxf(most, ex);
      }
    }
  }
  g.talusOut[i] = e.talusRate * 0.5f * most;
  g.talusExcess[i] = sum;
}

// kTIn: heightAlt = height - what the cell sheds + its share of what each higher neighbour
// sheds, that neighbour's excess towards this cell over its total excess.
TRN_HD inline void tInCell(int x, int y, const Grid& g, const GenC&, const EroC& e) {
  const int n = g.n;
  const int i = x + y * n;
  const float h = g.height[i];
  float gain = 0.0f;
  for (int dy = -1; dy <= 1; ++dy) {
    const int yy = y + dy;
    if (yy < 0 || yy >= n) continue;
    for (int dx = -1; dx <= 1; ++dx) {
      const int xx = x + dx;
      if ((dx == 0 && dy == 0) || xx < 0 || xx >= n) continue;
      const int j = xx + yy * n;
      const float total = g.talusExcess[j];
      if (!(total > 0.0f)) continue;
      const float dist = (dx != 0 && dy != 0) ? kDiagonal : 1.0f;
      const float ex = g.height[j] - h - e.talusTan * dist;
      if (ex > 0.0f) gain += ex * g.talusOut[j] / total;
    }
  }
  g.heightAlt[i] = h - g.talusOut[i] + gain;
}

// kSmooth: heightAlt = mean height of the cells of the 3 x 3 block around (x, y) that lie
// inside the grid (9 inside, 6 on an edge, 4 in a corner).
TRN_HD inline void smoothCell(int x, int y, const Grid& g, const GenC&, const EroC&) {
  const int n = g.n;
  float sum = 0.0f;
  int count = 0;
  for (int yy = y - 1; yy <= y + 1; ++yy) {
    if (yy < 0 || yy >= n) continue;
    for (int xx = x - 1; xx <= x + 1; ++xx) {
      if (xx < 0 || xx >= n) continue;
      sum += g.height[xx + yy * n];
      ++count;
    }
  }
  g.heightAlt[x + y * n] = sum / static_cast<float>(count);
}

}  // namespace trn

// One thermal iteration on the CPU: kTOut and kTIn passes over all rows (one OpenMP region
// each, static schedule), then the height pointers of grid are swapped.
void runThermalIteration(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e);
// One smoothing pass on the CPU (kSmooth over all rows), then the height pointers are swapped.
void runSmoothPass(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e);
