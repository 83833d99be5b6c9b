// CPU passes of thermal erosion and smoothing: all iterations of a stage as one job of the pass
// pool, pass after pass (runPassSequence; inner cells through the interior variants in
// vectorised row loops); the height pointers are swapped after each iteration or pass.
#include "solver/thermal.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "solver/pass_sequence.h"
#include "solver/row_pass.h"

namespace {

using trn::EroC;
using trn::Grid;

TRN_CPU_CLONES void tOutRow(const Grid& g, const EroC& e, int y) {
  trn::rowCells(
      g.n, y, [g, e](int x, int yy) { trn::tOutCellAt<false>(x, yy, g, e); },
      [g, e](int x, int yy) { trn::tOutCellAt<true>(x, yy, g, e); });
}

TRN_CPU_CLONES void tInRow(const Grid& g, const EroC& e, int y) {
  trn::rowCells(
      g.n, y, [g, e](int x, int yy) { trn::tInCellAt<false>(x, yy, g, e); },
      [g, e](int x, int yy) { trn::tInCellAt<true>(x, yy, g, e); });
}

TRN_CPU_CLONES void smoothRow(const Grid& g, int y) {
  trn::rowCells(
      g.n, y, [g](int x, int yy) { trn::smoothCellAt<false>(x, yy, g); },
      [g](int x, int yy) { trn::smoothCellAt<true>(x, yy, g); });
}

}  // namespace

void runThermalIterations(Grid& grid, const trn::GenC&, const EroC& e, int count,
                          const SolveProgress* progress) {
  assert(count >= 0 && grid.height != grid.heightAlt);
  // Passes 2k and 2k + 1 are iteration k's kTOut and kTIn, on the grid after k swaps.
  const trn::HeightSwaps swaps(grid);
  trn::runPassSequence(
      grid.n, 2 * count,
      [&](int p, int y) {
        const Grid& g = swaps.after(p / 2);
        if (p % 2 == 0)
          tOutRow(g, e, y);
        else
          tInRow(g, e, y);
      },
      [&](int p) {
        if (p % 2 == 0) reportSolveProgress(progress, "thermal", p / 2, count);
      });
  swaps.settle(grid, std::max(count, 0));
}

void runSmoothPasses(Grid& grid, const trn::GenC&, const EroC&, int count,
                     const SolveProgress* progress) {
  const trn::HeightSwaps swaps(grid);
  trn::runPassSequence(
      grid.n, count, [&](int p, int y) { smoothRow(swaps.after(p), y); },
      [&](int p) { reportSolveProgress(progress, "smooth", p, count); });
  swaps.settle(grid, std::max(count, 0));
}

void runThermalIteration(Grid& grid, const trn::GenC& g, const EroC& e) {
  runThermalIterations(grid, g, e, 1, nullptr);
}

void runSmoothPass(Grid& grid, const trn::GenC& g, const EroC& e) {
  runSmoothPasses(grid, g, e, 1, nullptr);
}
