// CPU passes of thermal erosion and smoothing: one OpenMP parallel region per pass over the
// rows (static schedule, inner cells in vectorised row loops); the height pointers are swapped
// after each iteration or pass.
#include "solver/thermal.h"

#include <utility>

#include "solver/row_pass.h"

void runThermalIteration(trn::Grid& grid, const trn::GenC&, const trn::EroC& e) {
  const trn::Grid gr = grid;
  trn::rowPass(
      gr.n, [gr, e](int x, int y) { trn::tOutCellAt<false>(x, y, gr, e); },
      [gr, e](int x, int y) { trn::tOutCellAt<true>(x, y, gr, e); });
  trn::rowPass(
      gr.n, [gr, e](int x, int y) { trn::tInCellAt<false>(x, y, gr, e); },
      [gr, e](int x, int y) { trn::tInCellAt<true>(x, y, gr, e); });
  std::swap(grid.height, grid.heightAlt);
}

void runSmoothPass(trn::Grid& grid, const trn::GenC&, const trn::EroC&) {
  const trn::Grid gr = grid;
  trn::rowPass(
      gr.n, [gr](int x, int y) { trn::smoothCellAt<false>(x, y, gr); },
      [gr](int x, int y) { trn::smoothCellAt<true>(x, y, gr); });
  std::swap(grid.height, grid.heightAlt);
}
