// Particle (droplet) erosion: independent droplets start at hashed random cells, roll downhill
// with inertia in a rescaled height space, pick up sediment with a round brush where they run
// down with spare capacity and drop it where they slow or climb. After Beyer, "Implementation
// of a method for hydraulic erosion" (bachelor's thesis, TU Munich 2015). PCG RXS-M-XS random
// numbers (O'Neill, "PCG: A Family of Simple Fast Space-Efficient Statistically Good Algorithms
// for Random Number Generation", 2014).
#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "solver/atomic.h"
#include "solver/hd.h"
#include "solver/kernel_records.h"
#include "solver/sample.h"
#include "solver/scalar.h"
#include "solver/solve_progress.h"

namespace trn {

// Largest brush radius (DropC::radius is clamped to 1..kMaxDropRadius).
constexpr int kMaxDropRadius = 6;
constexpr int kMaxBrushSide = 2 * kMaxDropRadius + 1;
// Squared distances a brush cell can have from the centre: 0 .. 2·kMaxDropRadius².
constexpr int kMaxBrushDistances = 2 * kMaxDropRadius * kMaxDropRadius + 1;

// PCG RXS-M-XS output of state u: a 24-bit number.
TRN_HD inline uint32_t pcgOut(uint32_t u) {
  const uint32_t w = ((u >> ((u >> 28) + 4u)) ^ u) * 277803737u;
  return (w ^ (w >> 22)) & 0xFFFFFFu;
}

// PCG linear congruential state step.
TRN_HD inline uint32_t pcgStep(uint32_t u) {
  return u * 747796405u + 2891336453u;
}

// A 24-bit output as a fraction 0..1 (exact: 2^-24 scaling).
TRN_HD inline float pcgUnit(uint32_t u) {
  return static_cast<float>(pcgOut(u)) * 0x1p-24f;
}

// Number of droplets of a solve: droplets thousand per 512 x 512 cells, truncated.
TRN_HD inline int64_t dropletCount(int droplets, int n) {
  if (droplets <= 0) return 0;
  return static_cast<int64_t>(droplets) * n * n * 1000 / 262144;
}

// Fetches the cache line of p for writing, host only: PREFETCHW brings the line in exclusive,
// so the add that follows needs no second coherence round trip when another core held it
// (processors without the instruction treat it as a no-op). p only names an address; it may lie
// outside the field, nothing is read.
TRN_HD inline void prefetchForWrite(const void* p) {
#if !defined(__CUDA_ARCH__) && defined(__GNUC__) && defined(__x86_64__)
  asm volatile("prefetchw %0" ::"m"(*static_cast<const char*>(p)));
#else
  (void)p;
#endif
}

// How a droplet writes its changes to height and dropFlow. A droplet's step writes only cells
// of the square [x0, x1] x [y0, y1] it announces with claim(); the claim lasts until the next
// claim or finish(), called when the droplet ends (a writer may hold on to what it claimed until
// then); add() must be atomic with respect to the adds of every other droplet; expect(x, y) names
// the cell of the droplet's next step ahead of time. A writer with tryClaim() instead of claim()
// may refuse a square (it then holds nothing, and the droplet is parked: dropContinue). A writer
// with erodes(i, amount) hears of an erosion step (its whole amount in cell units, brush centre
// i) before the brush's adds. AtomicCells (the kernels' writer) makes every add an atomic float
// add and ignores claims and hints; the CPU writer locks the claimed region instead and adds
// plainly (see runDroplets).
struct AtomicCells {
  TRN_HD void expect(int, int) {}
  TRN_HD void claim(int, int, int, int) {}
  TRN_HD void finish() {}
  TRN_HD void add(float* p, float v) { atomicAddF(p, v); }
};

// The erosion brush of a grid of side n: the cells with a positive weight, row by row (offsets
// from the centre cell), and the sum of all weights. Far enough from the border every brush cell
// is inside the grid, so that sum is the same at every cell where the brush is used. A weight
// depends only on the cell's distance from the centre, so the brush has few distinct weights (5
// at radius 2, 22 at radius 6): each cell names its weight's entry in `weights`, and an erosion
// step works out the change of each distinct weight once. Depends only on n and the radius: the
// CPU makes it once per run, a kernel thread once per droplet.
struct DropBrush {
  int radius = 1;
  int cells = 0;
  int distinct = 0;
  float sum = 0.0f;
  float weight[kMaxBrushSide * kMaxBrushSide];
  int offset[kMaxBrushSide * kMaxBrushSide];
  uint8_t weightIndex[kMaxBrushSide * kMaxBrushSide];
  float weights[kMaxBrushDistances];
};

TRN_HD inline void makeDropBrush(DropBrush& b, int n, const DropC& c) {
  const int radius = c.radius < 1 ? 1 : (c.radius > kMaxDropRadius ? kMaxDropRadius : c.radius);
  b.radius = radius;
  b.cells = 0;
  b.distinct = 0;
  b.sum = 0.0f;
  int indexOf[kMaxBrushDistances];
  for (int d = 0; d < kMaxBrushDistances; ++d) indexOf[d] = -1;
  for (int oy = -radius; oy <= radius; ++oy)
    for (int ox = -radius; ox <= radius; ++ox) {
      const int d = ox * ox + oy * oy;
      const float w = maxf(0.0f, static_cast<float>(radius) + 0.5f - sqrtf(static_cast<float>(d)));
      b.sum += w;
      if (w > 0.0f) {
        if (indexOf[d] < 0) {
          indexOf[d] = b.distinct;
          b.weights[b.distinct++] = w;
        }
        b.weight[b.cells] = w;
        b.weightIndex[b.cells] = static_cast<uint8_t>(indexOf[d]);
        b.offset[b.cells] = ox + oy * n;
        ++b.cells;
      }
    }
}

// Start cell (px, py) of droplet number `droplet` on a grid of side n and its random state
// after drawing it.
struct DropStart {
  float px, py;
  uint32_t state;
};

TRN_HD inline DropStart dropStart(uint32_t droplet, int n, const DropC& c) {
  uint32_t a = (droplet * 2654435761u) ^ static_cast<uint32_t>(c.dropSeed);
  a = a * static_cast<uint32_t>(-93469191) + 1192405134u;
  const float span = static_cast<float>(n - 3);
  const uint32_t s = pcgStep(a);
  return {pcgUnit(a) * span + 1.0f, pcgUnit(s) * span + 1.0f, s};
}

// What one droplet step writes, decided before any of it is written: a deposit over the four
// cells around (ix, iy), an erosion over the brush centred there, or only the step's water; a
// droplet leaving the interior drops its load at its old cell and writes no water.
enum class StepWriteKind : uint8_t { kNone, kLeave, kDeposit, kErode, kWaterOnly };
struct StepWrite {
  StepWriteKind kind = StepWriteKind::kNone;
  int ix = 0, iy = 0;
  float fx = 0.0f, fy = 0.0f;
  float amount = 0.0f;  // kLeave: sediment; kDeposit: deposit; kErode: erosion (height units)
  float water = 0.0f;   // the dropFlow add of the step
};

// A droplet between two steps: where it is, how it moves and what it carries, the steps taken,
// and the writes of its last step when the writer could not take their cells yet (a parked
// droplet: see dropContinue).
struct DropState {
  float px = 0.0f, py = 0.0f, dx = 0.0f, dy = 0.0f, v = 1.0f, w = 1.0f, sed = 0.0f;
  uint32_t s = 0;
  uint32_t step = 0;
  bool done = false;
  StepWrite pending;
};

TRN_HD inline DropState dropBegin(uint32_t droplet, int n, const DropC& c) {
  const DropStart start = dropStart(droplet, n, c);
  DropState st;
  st.px = start.px;
  st.py = start.py;
  st.s = start.state;
  return st;
}

// Claims the square for a step: a writer with tryClaim() may refuse (it then holds nothing and
// the step must wait); claim() always succeeds.
template <typename Cells>
TRN_HD inline bool claimCells(Cells& cells, int x0, int y0, int x1, int y1) {
  if constexpr (requires { cells.tryClaim(x0, y0, x1, y1); })
    return cells.tryClaim(x0, y0, x1, y1);
  else {
    cells.claim(x0, y0, x1, y1);
    return true;
  }
}

// Makes the writes of one step; false, with nothing written, when the writer refused the claim.
template <typename Cells>
TRN_HD inline bool writeStep(const StepWrite& wr, const Grid& g, const DropC& c, const DropBrush& b,
                             Cells& cells) {
  const int n = g.n;
  const float hs = c.heightScale;
  const int ix = wr.ix, iy = wr.iy;
  const int i = ix + iy * n;
  switch (wr.kind) {
    case StepWriteKind::kNone:
      return true;
    case StepWriteKind::kLeave:
      if (!claimCells(cells, ix, iy, ix, iy)) return false;
      cells.add(g.height + i, wr.amount / hs);
      return true;
    case StepWriteKind::kDeposit: {
      if (!claimCells(cells, ix, iy, ix + 1, iy + 1)) return false;
      const float add = wr.amount / hs;
      const float fx = wr.fx, fy = wr.fy;
      cells.add(g.height + i, add * ((1.0f - fx) * (1.0f - fy)));
      cells.add(g.height + i + 1, add * (fx * (1.0f - fy)));
      cells.add(g.height + i + n, add * ((1.0f - fx) * fy));
      cells.add(g.height + i + n + 1, add * (fx * fy));
      break;
    }
    case StepWriteKind::kErode: {
      const int radius = b.radius;
      if (!claimCells(cells, ix - radius, iy - radius, ix + radius, iy + radius)) return false;
      const float erode = wr.amount;
      float change[kMaxBrushDistances];
      for (int k = 0; k < b.distinct; ++k) change[k] = -(erode * b.weights[k] / b.sum / hs);
      if constexpr (requires { cells.erodes(i, erode / hs); }) cells.erodes(i, erode / hs);
      for (int k = 0; k < b.cells; ++k)
        cells.add(g.height + i + b.offset[k], change[b.weightIndex[k]]);
      break;
    }
    case StepWriteKind::kWaterOnly:
      if (!claimCells(cells, ix, iy, ix, iy)) return false;
      break;
  }
  cells.add(g.dropFlow + i, wr.water);
  // The step's writes are done: a writer that keeps its claim only while it is cheap to may
  // let go here.
  if constexpr (requires { cells.endStep(); }) cells.endStep();
  return true;
}

// One step of droplet d from the heights as they stand: moves d on and counts the step, and puts
// what the step writes in wr (nothing is written yet). Returns false when the step leaves the
// interior: wr is then the droplet's last write (its load dropped at the old cell, or kNone when
// it carries none). `first` marks the first step of a run, whose cells nothing has fetched yet.
// Reads height unsynchronised.
template <typename Cells>
TRN_HD inline bool dropStep(DropState& d, const Grid& g, const DropC& c, const DropBrush& b,
                            Cells& cells, bool first, StepWrite& wr) {
  const int n = g.n;
  const float hs = c.heightScale;
  const int radius = b.radius;
  const float edge = static_cast<float>(n - 2);

  // What a step at cell i writes at its end: the flow cell and the brush rows, both ends of
  // each (a row of the brush may straddle two cache lines). Fetched a whole step ahead, as soon
  // as the next cell is known, so that the misses overlap the current step's work (host only).
  const auto prefetchStep = [&](int i) {
    prefetchForWrite(g.dropFlow + i);
    for (int oy = -radius; oy <= radius; ++oy) {
      const ptrdiff_t row = static_cast<ptrdiff_t>(oy) * n;
      prefetchForWrite(g.height + i + row - radius);
      prefetchForWrite(g.height + i + row + radius);
    }
  };
  // The height of cell k as the droplet sees it. A writer with seen(height, k) may keep the grid
  // unchanged while the droplet runs and show the droplet its own changes itself.
  const auto heightAt = [&](int k) -> float {
    if constexpr (requires { cells.seen(g.height, k); })
      return cells.seen(g.height, k);
    else
      return g.height[k];
  };

  // A brush that fits the grid; the four cells the droplet reads lie inside it.
  assert(radius >= 1 && radius <= kMaxDropRadius && n >= 4);
  const float px = d.px, py = d.py;
  assert(px >= 1.0f && py >= 1.0f && px < edge && py < edge);
  float dx = d.dx, dy = d.dy, sed = d.sed;
  const int ix = static_cast<int>(px), iy = static_cast<int>(py);
  const float fx = px - static_cast<float>(ix), fy = py - static_cast<float>(iy);
  const int i = ix + iy * n;
  if (first) {
    cells.expect(ix, iy);
    prefetchStep(i);
  }
  const float h00 = heightAt(i) * hs, h10 = heightAt(i + 1) * hs;
  const float h01 = heightAt(i + n) * hs, h11 = heightAt(i + n + 1) * hs;
  const float gx = (1.0f - fy) * (h10 - h00) + fy * (h11 - h01);
  const float gy = (1.0f - fx) * (h01 - h00) + fx * (h11 - h10);
  const float h0 = bilinearCorners(h00, h10, h01, h11, fx, fy);

  dx = c.dropInertia * dx - gx * (1.0f - c.dropInertia);
  dy = c.dropInertia * dy - gy * (1.0f - c.dropInertia);
  float len = sqrtf(dx * dx + dy * dy);
  if (len < 1e-7f) {
    // Flat ground: a random direction from the droplet's own state.
    d.s = pcgStep(d.s);
    const float angle = pcgUnit(d.s) * 6.2831855f;
    dx = cosf(angle);
    dy = sinf(angle);
    len = 1.0f;
  }
  dx /= len;
  dy /= len;
  d.dx = dx;
  d.dy = dy;
  ++d.step;
  wr.ix = ix;
  wr.iy = iy;
  const float qx = px + dx, qy = py + dy;
  if (!(qx >= 1.0f && qy >= 1.0f && qx < edge && qy < edge)) {
    // Leaving the interior (or a position that is no number, from heights that are none): the
    // droplet drops its whole load at the old cell.
    wr.kind = sed != 0.0f ? StepWriteKind::kLeave : StepWriteKind::kNone;
    wr.amount = sed;
    return false;
  }

  const int jx = static_cast<int>(qx), jy = static_cast<int>(qy);
  const float gxf = qx - static_cast<float>(jx), gyf = qy - static_cast<float>(jy);
  const int j = jx + jy * n;
  cells.expect(jx, jy);
  prefetchStep(j);
  const float h1 = bilinearCorners(heightAt(j) * hs, heightAt(j + 1) * hs, heightAt(j + n) * hs,
                                   heightAt(j + n + 1) * hs, gxf, gyf);
  const float delta = h1 - h0;

  const float v = d.v, w = d.w;
  const float cap = maxf(-delta * v * w * c.dropCapacity, c.minCapacity);
  // What this step writes is decided first; all of it goes out under one claim.
  float deposit = 0.0f, erode = 0.0f;
  if (sed > cap || delta > 0.0f) {
    const float amount = delta > 0.0f ? minf(delta, sed) : (sed - cap) * c.dropDeposit;
    sed -= amount;
    deposit = amount;
  } else if (radius + 2 < ix && ix < n - radius - 3 && radius + 2 < iy && iy < n - radius - 3) {
    const float amount = minf((cap - sed) * c.dropErode, -delta);
    erode = amount;
    sed += amount;
  }
  d.v = sqrtf(maxf(0.0f, v * v - delta * c.dropGravity));
  d.w = w * (1.0f - c.dropEvaporation);
  d.sed = sed;

  wr.water = d.w;
  if (deposit != 0.0f) {
    wr.kind = StepWriteKind::kDeposit;
    wr.fx = fx;
    wr.fy = fy;
    wr.amount = deposit;
  } else if (erode != 0.0f && b.sum > 0.0f) {
    wr.kind = StepWriteKind::kErode;
    wr.amount = erode;
  } else {
    wr.kind = StepWriteKind::kWaterOnly;
  }
  d.px = qx;
  d.py = qy;
  return true;
}

// Runs droplet st writing through `cells`, with the brush made by makeDropBrush for this grid
// and c, until it ends (true, st.done, st.step the steps taken) or the writer refuses a claim
// (false: st is parked after the step whose writes wait in st.pending, and a later call makes
// them and goes on). A writer that never refuses runs the droplet in one call.
template <typename Cells>
TRN_HD inline bool dropContinue(DropState& st, const Grid& g, const DropC& c, const DropBrush& b,
                                Cells& cells) {
  if (st.pending.kind != StepWriteKind::kNone) {
    if (!writeStep(st.pending, g, c, b, cells)) return false;
    const bool left = st.pending.kind == StepWriteKind::kLeave;
    st.pending.kind = StepWriteKind::kNone;
    if (left) {
      cells.finish();
      st.done = true;
      return true;
    }
  }
  DropState d = st;
  const uint32_t first = d.step;
  while (d.step < static_cast<uint32_t>(c.steps)) {
    StepWrite wr;
    const bool inside = dropStep(d, g, c, b, cells, d.step == first, wr);
    if (!writeStep(wr, g, c, b, cells)) {
      // Parked after this step, its writes pending.
      d.pending = wr;
      st = d;
      return false;
    }
    if (!inside) break;
  }
  cells.finish();
  d.done = true;
  st = d;
  return true;
}

// Simulates droplet number `droplet` writing through `cells` (a writer that never refuses a
// claim), with the brush made by makeDropBrush for this grid and c. Returns the number of steps
// taken (for throughput figures).
template <typename Cells>
TRN_HD inline uint32_t dropRunWith(uint32_t droplet, const Grid& g, const DropC& c,
                                   const DropBrush& b, Cells& cells) {
  DropState st = dropBegin(droplet, g.n, c);
  dropContinue(st, g, c, b, cells);
  return st.step;
}

// kDrop's per-droplet work: droplet number `droplet` (the launch offset + the thread index),
// every change written with an atomic float add.
TRN_HD inline uint32_t dropRun(uint32_t droplet, const Grid& g, const DropC& c) {
  DropBrush brush;
  makeDropBrush(brush, g.n, c);
  AtomicCells cells;
  return dropRunWith(droplet, g, c, brush, cells);
}

// kDropClamp: no cell ends more than a quarter of the height scale below its height before the
// droplets (heightAlt holds that copy).
TRN_HD inline void dropClampCell(int x, int y, const Grid& g, const GenC& gc, const EroC&) {
  const int i = x + y * g.n;
  g.height[i] = maxf(g.height[i], g.heightAlt[i] - 0.25f * gc.heightCells);
}

}  // namespace trn

// Runs droplets 0 .. count-1 on the CPU (OpenMP dynamic schedule in chunks of 64; one thread,
// in droplet order, below kMinParallelRows rows or on a team of one, with the bits of the
// droplets run one after another). Each step's adds are made under locks of the
// 16 x 16 tiles its cells lie in, kept while the droplet stays on them (a locked operation only
// when it moves onto another tile instead of one per cell; adds stay atomic with respect to each
// other); a droplet whose tiles are taken waits parked while its thread runs others. Returns the
// total number of droplet steps taken. progress, when given, hears "droplets" done of count on
// the calling thread: at the start, at most ten times a second while they run, and at the end.
uint64_t runDroplets(const trn::Grid& grid, const trn::DropC& c, int64_t count,
                     const SolveProgress* progress = nullptr);
// CPU pass of kDropClamp over all rows (rowPass).
void runDropClamp(const trn::Grid& grid, const trn::GenC& g, const trn::EroC& e);
