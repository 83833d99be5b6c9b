// The CPU pass shape shared by the grid stages: one OpenMP parallel region over the rows with a
// static schedule, whole rows per thread. A row goes through a row function that runs the border
// cells through the stage's general per-cell variant and the inner cells through its interior
// variant in a vectorised loop; row functions are built for AVX2 and for the baseline and the
// loader picks what the processor runs (same IEEE operations, same results).
#pragma once

#include "solver/parallel_threshold.h"

#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__)
#define TRN_CPU_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TRN_CPU_CLONES
#endif

namespace trn {

// Runs row(y) for every row of an n-row grid, rows shared statically among the threads (on the
// calling thread alone below kMinParallelRows rows).
template <typename Row>
void rowPass(int n, const Row& row) {
#pragma omp parallel for schedule(static) if (n >= kMinParallelRows)
  for (int y = 0; y < n; ++y) row(y);
}

// Body of a row function: border(x, y) for the cells on the grid's border, inner(x, y) for the
// others in a vectorised loop. Border and Inner capture their records by value; the copies made
// here are locals that no field store can change, which lets the loop keep them in registers.
template <typename Border, typename Inner>
[[gnu::always_inline]] inline void rowCells(int n, int y, const Border& border,
                                            const Inner& inner) {
  const Border b = border;
  if (y == 0 || y == n - 1) {
    for (int x = 0; x < n; ++x) b(x, y);
    return;
  }
  const Inner in = inner;
  b(0, y);
#pragma omp simd
  for (int x = 1; x < n - 1; ++x) in(x, y);
  b(n - 1, y);
}

}  // namespace trn
