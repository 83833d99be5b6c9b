// CPU passes of thermal erosion and smoothing: one OpenMP parallel region per pass over the
// rows (static schedule, inner cells through the interior variants in vectorised row loops); the
// height pointers are swapped after each iteration or pass.
#include "solver/thermal.h"

#include <utility>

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

void runThermalIteration(Grid& grid, const trn::GenC&, const EroC& e) {
  const Grid& g = grid;
  trn::rowPass(g.n, [&](int y) { tOutRow(g, e, y); });
  trn::rowPass(g.n, [&](int y) { tInRow(g, e, y); });
  std::swap(grid.height, grid.heightAlt);
}

void runSmoothPass(Grid& grid, const trn::GenC&, const EroC&) {
  const Grid& g = grid;
  trn::rowPass(g.n, [&](int y) { smoothRow(g, y); });
  std::swap(grid.height, grid.heightAlt);
}
