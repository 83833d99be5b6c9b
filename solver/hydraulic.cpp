// CPU passes of the pipe-model hydraulic erosion: each pass is one OpenMP parallel region over
// the rows with a static schedule, calling the per-cell functions shared with the kernels (their
// interior variants for the inner cells, in vectorised row loops).
#include "solver/hydraulic.h"

#include <utility>

#include "solver/row_pass.h"

namespace {

template <bool Strata>
void erodePass(const trn::Grid& grid, const trn::EroC& e) {
  trn::rowPass(
      grid.n, [grid, e](int x, int y) { trn::erodeCellAt<false, Strata>(x, y, grid, e); },
      [grid, e](int x, int y) { trn::erodeCellAt<true, Strata>(x, y, grid, e); });
}

}  // namespace

void runHydraulicIteration(trn::Grid& grid, const trn::GenC& g, const trn::EroC& e) {
  const int n = grid.n;
  const trn::Grid gr = grid;
  trn::rowPass(
      n, [gr, e](int x, int y) { trn::fluxCellAt<false>(x, y, gr, e); },
      [gr, e](int x, int y) { trn::fluxCellAt<true>(x, y, gr, e); });
  trn::rowPass(
      n, [gr, e](int x, int y) { trn::waterCellAt<false>(x, y, gr, e); },
      [gr, e](int x, int y) { trn::waterCellAt<true>(x, y, gr, e); });
  // Without strata bands the loop needs no sine call.
  if (e.strataFreq > 0.0f)
    erodePass<true>(grid, e);
  else
    erodePass<false>(grid, e);
  std::swap(grid.height, grid.heightAlt);
  const trn::Grid ga = grid;
  trn::cellPass(n, [ga, g, e](int x, int y) { trn::advectCell(x, y, ga, g, e); });
}
