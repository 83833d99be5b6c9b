// CPU passes of the pipe-model hydraulic erosion: all iterations as one job of the pass pool,
// pass after pass (runPassSequence), calling the per-cell functions shared with the kernels;
// inner cells use their interior variants in vectorised row loops. The water and erode passes
// share one sweep: erode reads only the cell's own new water and velocity, so running both per
// cell gives the values of two separate passes with one trip through memory.
#include "solver/hydraulic.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "solver/pass_sequence.h"
#include "solver/row_pass.h"

namespace {

using trn::EroC;
using trn::Grid;

TRN_CPU_CLONES void fluxRow(const Grid& g, const EroC& e, int y) {
  trn::rowCells(
      g.n, y, [g, e](int x, int yy) { trn::fluxCellAt<false>(x, yy, g, e); },
      [g, e](int x, int yy) { trn::fluxCellAt<true>(x, yy, g, e); });
}

// Water then erode per cell, without strata bands (no sine call: the loop vectorises).
TRN_CPU_CLONES void waterErodeRow(const Grid& g, const EroC& e, int y) {
  trn::rowCells(
      g.n, y,
      [g, e](int x, int yy) {
        trn::waterCellAt<false>(x, yy, g, e);
        trn::erodeCellAt<false, false>(x, yy, g, e);
      },
      [g, e](int x, int yy) {
        trn::waterCellAt<true>(x, yy, g, e);
        trn::erodeCellAt<true, false>(x, yy, g, e);
      });
}

// Water then erode per cell, with strata bands.
void waterErodeStrataRow(const Grid& g, const EroC& e, int y) {
  trn::rowCells(
      g.n, y,
      [g, e](int x, int yy) {
        trn::waterCellAt<false>(x, yy, g, e);
        trn::erodeCellAt<false, true>(x, yy, g, e);
      },
      [g, e](int x, int yy) {
        trn::waterCellAt<true>(x, yy, g, e);
        trn::erodeCellAt<true, true>(x, yy, g, e);
      });
}

TRN_CPU_CLONES void advectRow(const Grid& grid, const trn::GenC& gc, const EroC& e, int y) {
  const Grid g = grid;
  const EroC el = e;
  const int n = g.n;
  if (y == 0 || y == n - 1) {
    for (int x = 0; x < n; ++x) trn::advectCell(x, y, g, gc, el);
    return;
  }
  trn::advectCell(0, y, g, gc, el);
  int far = 0;
#pragma omp simd reduction(| : far)
  for (int x = 1; x < n - 1; ++x) far |= trn::advectInnerCell(x, y, g, el) ? 0 : 1;
  trn::advectCell(n - 1, y, g, gc, el);
  if (far) {
    // A back-trace left the 3 x 3 block somewhere in this row: resample the row's sediment.
    const float last = static_cast<float>(n - 1);
    for (int x = 1; x < n - 1; ++x) {
      const int i = x + y * n;
      const float bx = trn::clampf(static_cast<float>(x) - el.dt * g.velX[i], 0.0f, last);
      const float by = trn::clampf(static_cast<float>(y) - el.dt * g.velY[i], 0.0f, last);
      g.sediment[i] = trn::sampleBilinear(g.sedimentAlt, n, bx, by);
    }
  }
}

}  // namespace

void runAdvectPass(const Grid& grid, const trn::GenC& g, const EroC& e) {
  trn::rowPass(grid.n, [&](int y) { advectRow(grid, g, e, y); });
}

void runHydraulicIterations(Grid& grid, const trn::GenC& g, const EroC& e, int count,
                            const SolveProgress* progress) {
  assert(count >= 0 && grid.height != grid.heightAlt && grid.water != grid.waterAlt);
  // Pass 3k is iteration k's flux, 3k + 1 its water and erode, 3k + 2 its advection, which
  // follows the iteration's height swap: the grid of pass p has had p / 3 swaps, one more for
  // the advection.
  const trn::HeightSwaps swaps(grid);
  const bool strata = e.strataFreq > 0.0f;
  trn::runPassSequence(
      grid.n, 3 * count,
      [&](int p, int y) {
        const Grid& gr = swaps.after(p / 3 + (p % 3 == 2 ? 1 : 0));
        if (p % 3 == 0)
          fluxRow(gr, e, y);
        else if (p % 3 == 2)
          advectRow(gr, g, e, y);
        else if (strata)
          waterErodeStrataRow(gr, e, y);
        else
          waterErodeRow(gr, e, y);
      },
      [&](int p) {
        if (p % 3 == 0) reportSolveProgress(progress, "hydraulic", p / 3, count);
      });
  swaps.settle(grid, std::max(count, 0));
}

void runHydraulicIteration(Grid& grid, const trn::GenC& g, const EroC& e) {
  runHydraulicIterations(grid, g, e, 1, nullptr);
}
