// CPU passes of the pipe-model hydraulic erosion: all iterations as one job of the pass pool,
// calling the per-cell functions shared with the kernels; inner cells use their interior variants
// in vectorised row loops. The water and erode passes share one sweep: erode reads only the
// cell's own new water and velocity, so running both per cell gives the values of two separate
// passes with one trip through memory. The passes of an iteration are pipelined over bands of
// rows: one thread sweeps its band running flux on row y, water and erode on row y - 1 and
// advection on row y - 2, the lag each stencil needs, so a row's fluxes, new water, velocity and
// sediment are read again while they are still in the core's cache; the few rows at each band
// edge that need a neighbouring band's rows are finished after every band's sweep. Every cell
// sees exactly the values it would between separate passes, so results are those of the passes
// one after another.
#include "solver/hydraulic.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "solver/parallel_threshold.h"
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

// kAdvect over row y; returns true when a back-trace left the 3 x 3 block somewhere in the row,
// whose sediment then needs resampleRow once every row of the iteration's sedimentAlt is written.
TRN_CPU_CLONES bool advectRowNear(const Grid& grid, const trn::GenC& gc, const EroC& e, int y) {
  const Grid g = grid;
  const EroC el = e;
  const int n = g.n;
  if (y == 0 || y == n - 1) {
    for (int x = 0; x < n; ++x) trn::advectCell(x, y, g, gc, el);
    return false;
  }
  trn::advectCell(0, y, g, gc, el);
  int far = 0;
#pragma omp simd reduction(| : far)
  for (int x = 1; x < n - 1; ++x) far |= trn::advectInnerCell(x, y, g, el) ? 0 : 1;
  trn::advectCell(n - 1, y, g, gc, el);
  return far != 0;
}

// The sediment of row y's inner cells sampled as advectCell samples it, wherever the back-trace
// leads.
void resampleRow(const Grid& g, const EroC& e, int y) {
  const int n = g.n;
  const float last = static_cast<float>(n - 1);
  for (int x = 1; x < n - 1; ++x) {
    const int i = x + y * n;
    const float bx = trn::clampf(static_cast<float>(x) - e.dt * g.velX[i], 0.0f, last);
    const float by = trn::clampf(static_cast<float>(y) - e.dt * g.velY[i], 0.0f, last);
    g.sediment[i] = trn::sampleBilinear(g.sedimentAlt, n, bx, by);
  }
}

// Rows per band of the pipelined iteration: every band but a lone one has at least this many, so
// band edges lie at least that far apart (the edge work reaches two rows into each band). A band
// keeps about 20 rows of fields in the cache, some 40 KiB per 512 cells of row.
constexpr int kBandRows = 16;

// The grid's rows cut into bands of at least kBandRows rows (one band below that).
struct Bands {
  int n = 0, count = 1;
  explicit Bands(int rows) : n(rows), count(std::max(1, rows / kBandRows)) {}
  int begin(int b) const { return static_cast<int>(static_cast<int64_t>(n) * b / count); }
};

// The grid g with waterAlt, velX and velY of row y in the three rows at `rows` instead (row y
// of the copy's fields lies at rows, rows + n and rows + 2n; nothing outside row y may be used
// through them). The per-cell functions index every field at x + y·n, so the copy's pointers
// sit y·n floats before the rows.
Grid withRowScratch(const Grid& g, float* rows, int y) {
  Grid r = g;
  const ptrdiff_t n = g.n, back = n * y;
  r.waterAlt = rows - back;
  r.velX = rows + n - back;
  r.velY = rows + 2 * n - back;
  return r;
}

// One hydraulic iteration as three passes over the bands. `before` is the grid as flux, water and
// erode see it, `after` the same grid after the height swap (advection). The new water and
// velocity of a row that its band's sweep advects are read by nothing else before the next
// iteration writes them again, so the sweep keeps them in two rows of its own scratch that stay
// in the cache, except in the last iteration, which leaves every field in the grid.
struct PipelinedIteration {
  const Grid& before;
  const Grid& after;
  const trn::GenC& gc;
  const EroC& e;
  bool strata;
  bool last;
  unsigned char* far;  // per row: the row's sediment waits for resampleRow

  void waterErode(const Grid& g, int y) const {
    if (strata)
      waterErodeStrataRow(g, e, y);
    else
      waterErodeRow(g, e, y);
  }
  // Advection of row y; a row whose back-trace left its block keeps its velocity in the grid
  // (from `velocity`, the record its water pass wrote through) for resampleRow.
  void advect(const Grid& g, const Grid& velocity, int y) const {
    if (!advectRowNear(g, gc, e, y)) return;
    far[y] = 1;
    if (velocity.velX != before.velX) {
      const size_t row = static_cast<size_t>(y) * before.n;
      std::copy_n(velocity.velX + row, before.n, before.velX + row);
      std::copy_n(velocity.velY + row, before.n, before.velY + row);
    }
  }

  // Pass 0, band [y0, y1): flux on every row; water and erode on the rows whose flux stencil
  // lies in the band; advection on the rows whose sedimentAlt stencil does. Rows next to
  // another band are left for pass 1: their neighbour's fluxes may not be there yet, and the
  // other band's flux still reads their water, which advection overwrites.
  void sweep(int y0, int y1) const {
    const int n = before.n;
    const int waterLo = y0 == 0 ? 0 : y0 + 1, waterHi = y1 == n ? n : y1 - 1;
    const int advectLo = y0 == 0 ? 0 : y0 + 2, advectHi = y1 == n ? n : y1 - 2;
    // Water and velocity of rows y - 1 (being written) and y - 2 (being advected), alternating.
    std::unique_ptr<float[]> scratch(last ? nullptr : new float[6 * static_cast<size_t>(n)]);
    const auto inScratch = [&](int y) { return scratch && y >= advectLo && y < advectHi; };
    const auto written = [&](const Grid& g, int y) {
      return inScratch(y) ? withRowScratch(g, scratch.get() + static_cast<size_t>(y & 1) * 3 * n, y)
                          : g;
    };
    for (int y = y0; y < y1 + 2; ++y) {
      if (y < y1) fluxRow(before, e, y);
      const int w = y - 1, a = y - 2;
      if (w >= waterLo && w < waterHi) waterErode(written(before, w), w);
      if (a >= advectLo && a < advectHi) advect(written(after, a), written(before, a), a);
    }
  }
  // Pass 1, the edge at row b between two bands: water and erode on rows b - 1 and b, then
  // advection on rows b - 2 .. b + 1.
  void edge(int b) const {
    waterErode(before, b - 1);
    waterErode(before, b);
    for (int y = b - 2; y <= b + 1; ++y) advect(after, before, y);
  }
  // Pass 2, band [y0, y1): the rows whose back-trace left its 3 x 3 block, now that all of
  // sedimentAlt is written.
  void resample(int y0, int y1) const {
    for (int y = y0; y < y1; ++y)
      if (far[y]) {
        far[y] = 0;
        resampleRow(after, e, y);
      }
  }
};

}  // namespace

void runAdvectPass(const Grid& grid, const trn::GenC& g, const EroC& e) {
  trn::rowPass(grid.n, [&](int y) {
    if (advectRowNear(grid, g, e, y)) resampleRow(grid, e, y);
  });
}

void runHydraulicIterations(Grid& grid, const trn::GenC& g, const EroC& e, int count,
                            const SolveProgress* progress) {
  assert(count >= 0 && grid.height != grid.heightAlt && grid.water != grid.waterAlt);
  // Pass 3k is iteration k's sweep, 3k + 1 its band edges, 3k + 2 the far back-traces. The
  // grid of iteration k has had k swaps, one more for the advection.
  const trn::HeightSwaps swaps(grid);
  const bool strata = e.strataFreq > 0.0f;
  const Bands bands(grid.n);
  std::vector<unsigned char> far(static_cast<size_t>(std::max(grid.n, 0)), 0);
  trn::runPasses(
      bands.count, 3 * count, grid.n >= trn::kMinParallelRows,
      [&](int p, int b) {
        const int k = p / 3;
        const PipelinedIteration it{swaps.after(k), swaps.after(k + 1), g,         e,
                                    strata,         k == count - 1,     far.data()};
        if (p % 3 == 0)
          it.sweep(bands.begin(b), bands.begin(b + 1));
        else if (p % 3 == 1) {
          if (b > 0) it.edge(bands.begin(b));
        } else
          it.resample(bands.begin(b), bands.begin(b + 1));
      },
      [&](int p) {
        if (p % 3 == 0) reportSolveProgress(progress, "hydraulic", p / 3, count);
      });
  swaps.settle(grid, std::max(count, 0));
}

void runHydraulicIteration(Grid& grid, const trn::GenC& g, const EroC& e) {
  runHydraulicIterations(grid, g, e, 1, nullptr);
}
