// The solve pipeline: generation, river carving, the height snapshot, hydraulic iterations,
// droplets with their depth clamp, thermal iterations, smoothing, the height change and, for
// render and export solves, refinement to the finer grid. solveCpu (solver/solve.h) runs it.
#pragma once

#include "solver/hd.h"
#include "solver/kernel_records.h"

namespace trn {

// kDep: with heightAlt pointing at the snapshot taken after carving, overwrites the snapshot
// with the height change (final height minus snapshot).
TRN_HD inline void depCell(int x, int y, const Grid& g, const GenC&, const EroC&) {
  const int i = x + y * g.n;
  g.heightAlt[i] = g.height[i] - g.heightAlt[i];
}

}  // namespace trn
