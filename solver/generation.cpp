// CPU pass of generation: every cell's height from cellHeight, rows shared among the solver's
// threads by rowPass (the CPU twin of kGen).
#include "solver/generation.h"

#include "solver/row_pass.h"

void runGeneration(const trn::Grid& grid, const trn::GenC& g, const trn::EroC& e) {
  const int n = grid.n;
  trn::rowPass(n, [&](int y) {
    for (int x = 0; x < n; ++x) trn::genCell(x, y, grid, g, e);
  });
}
