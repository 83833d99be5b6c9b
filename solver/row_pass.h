// The CPU pass shape shared by the grid stages: one OpenMP parallel region over the rows with a
// static schedule, whole rows per thread; the inner cells of the inner rows go through a
// vectorised loop of the stage's interior variant, the border cells through the general one.
#pragma once

namespace trn {

// Calls border(x, y) for every cell on the grid's border and inner(x, y) for every other cell
// of an n x n grid. Both are copied into each row so that the compiler sees their captured
// records as locals that no field store can change.
template <typename Border, typename Inner>
void rowPass(int n, const Border& border, const Inner& inner) {
#pragma omp parallel for schedule(static)
  for (int y = 0; y < n; ++y) {
    const Border b = border;
    if (y == 0 || y == n - 1) {
      for (int x = 0; x < n; ++x) b(x, y);
      continue;
    }
    const Inner in = inner;
    b(0, y);
#pragma omp simd
    for (int x = 1; x < n - 1; ++x) in(x, y);
    b(n - 1, y);
  }
}

// Calls cell(x, y) for every cell, rows in parallel, each row loop vectorised.
template <typename Cell>
void cellPass(int n, const Cell& cell) {
#pragma omp parallel for schedule(static)
  for (int y = 0; y < n; ++y) {
    const Cell c = cell;
#pragma omp simd
    for (int x = 0; x < n; ++x) c(x, y);
  }
}

}  // namespace trn
