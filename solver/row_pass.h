// The CPU pass shape shared by the grid stages: one pass over the rows on the pass pool, each
// thread starting on its own block of rows (as a static schedule would give it, so it finds them
// in its cache from the pass before) and then taking the rows still unclaimed in the blocks of
// others, so a thread the system has descheduled holds up the pass by a few rows at most. A row
// goes through a row function that runs the border cells through the stage's general per-cell
// variant and the inner cells through its interior variant in a vectorised loop; row functions
// are built for AVX2 and for the baseline and the loader picks what the processor runs (same
// IEEE operations, same results). Rows are independent, so who computes one never changes it.
#pragma once

#include "solver/parallel_threshold.h"
#include "solver/pass_sequence.h"

// Not under clang (the fuzz build): it wants the clones on every declaration and refuses them
// beside flatten.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && !defined(__clang__)
#define TRN_CPU_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TRN_CPU_CLONES
#endif

namespace trn {

// Runs row(y) for every row of an n-row grid on the team, each thread starting on its own block
// of rows and then taking what the others left (on the calling thread alone below
// kMinParallelRows rows).
template <typename Row>
void rowPass(int n, const Row& row) {
  runPasses(
      n, 1, n >= kMinParallelRows, [&](int, int y) { row(y); }, [](int) {});
}

// Runs block(b) for b = 0..blocks-1 as rowPass runs rows, on the team only when `parallel`.
template <typename Block>
void blockPass(int blocks, bool parallel, const Block& block) {
  runPasses(
      blocks, 1, parallel, [&](int, int b) { block(b); }, [](int) {});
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
