// Reproducible droplets: each batch runs its droplets over heights that stay as they were at the
// batch's start, each droplet seeing its own changes over them. A droplet's changes are logged,
// per thread, into buckets by cell range (an erosion step once, at its brush centre); after the
// batch each range is summed by one thread in 64-bit fixed point (plain integer adds, whose result
// does not depend on their order), and the sums go into the heights in one pass, each erosion sum
// spread over the brush there. Every logged value comes from batch-start heights and the
// droplet's own state, so the heights after each batch are the same bytes on any thread count.
#include "solver/droplets_deterministic.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "solver/droplet_progress.h"
#include "solver/droplets.h"
#include "solver/parallel_threshold.h"
#include "solver/team_slice.h"

namespace {

// Fixed-point steps: a height sum's unit is 2^-40 of the terrain's height scale (rounded up to a
// power of two), far finer than a float's step near the top of the terrain; water sums count in
// 2^-32 (a droplet adds at most 1 per step).
constexpr int kHeightFractionBits = 40;
constexpr float kFlowToFixed = 0x1p32f;
constexpr float kFlowUnit = 0x1p-32f;
// Fixed-point values are limited to +-2^62 so that no single term can overflow a sum.
constexpr float kFixedLimit = 0x1p62f;
// About this many bucket ranges of 2^shift consecutive cells each (at least 256 cells): enough
// for every thread of a team to sum ranges of its own.
constexpr size_t kRanges = 128;

int rangeShift(size_t cells) {
  int shift = 8;
  while ((cells >> (shift + 1)) >= kRanges) ++shift;
  return shift;
}

// v (already scaled to fixed-point units) as an integer, truncated; outside +-kFixedLimit it
// stops at the limit, and a value that is no number adds nothing.
inline uint64_t toFixed(float v) {
  const float x =
      v < kFixedLimit ? (v > -kFixedLimit ? v : -kFixedLimit) : (v == v ? kFixedLimit : 0.0f);
  return static_cast<uint64_t>(static_cast<int64_t>(x));
}

// A fixed-point sum back in float units.
inline float fromFixed(uint64_t sum, float unit) {
  return static_cast<float>(static_cast<int64_t>(sum)) * unit;
}

// What a droplet step adds to one cell: a deposit (height, cell units), an erosion step's whole
// amount at its brush centre (cell units) or water.
enum Field : uint32_t { kDeposit = 0, kErosion = 1, kWater = 2, kFields = 3 };
struct Change {
  uint32_t cell;
  uint32_t field;
  float value;
};
using Bucket = std::vector<Change>;

// The writer of dropRunWith for one thread: every change is appended to this thread's bucket of
// the cell's range, an erosion step as its amount at the brush centre (erodes) instead of the
// brush's adds that follow; the grid itself is not written while the batch runs. The droplet under
// way sees its own changes over the batch-start heights, as it would alone on the grid: the cells
// it changed keep their current heights in a window of the cells it can reach from its start cell
// (its steps of one cell, the brush and the corners), stamped with the droplet's number so that
// begin() starts the next droplet without clearing.
class LoggedCells {
 public:
  LoggedCells(const trn::Grid& g, const trn::DropC& c, Bucket* buckets, int shift)
      : height_(g.height),
        flow_(g.dropFlow),
        n_(g.n),
        reach_(std::max(c.steps, 0) + trn::kMaxDropRadius + 4),
        cells_(static_cast<size_t>(g.n) * static_cast<size_t>(g.n)),
        buckets_(buckets),
        shift_(shift),
        window_(new Entry[2 * static_cast<size_t>(reach_) * (static_cast<size_t>(g.n) + 1) + 1]()) {
  }

  // Droplet number `droplet` of c starts: its window is centred on its start cell.
  void begin(uint32_t droplet, const trn::DropC& c) {
    const trn::DropStart start = trn::dropStart(droplet, n_, c);
    const ptrdiff_t cell = static_cast<ptrdiff_t>(start.px) + static_cast<ptrdiff_t>(start.py) * n_;
    origin_ = cell - static_cast<ptrdiff_t>(reach_) * (n_ + 1);
    ++stamp_;
  }
  void expect(int, int) {}
  void claim(int, int, int, int) {}
  void finish() {}
  // p is a cell of height or of dropFlow (the only fields a droplet writes).
  [[gnu::always_inline]] void add(float* p, float v) {
    const size_t flowCell =
        static_cast<size_t>(reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(flow_)) /
        sizeof(float);
    if (flowCell < cells_) {
      // A step's water comes last: the brush's adds, if any, are over.
      brush_ = false;
      log(flowCell, kWater, v);
      return;
    }
    const ptrdiff_t i = p - height_;
    Entry& e = window_[i - origin_];
    if (e.stamp != stamp_) e = Entry{stamp_, height_[i]};
    e.height += v;
    if (!brush_) log(static_cast<size_t>(i), kDeposit, v);
  }
  void erodes(int i, float amount) {
    brush_ = true;
    log(static_cast<size_t>(i), kErosion, amount);
  }
  float seen(const float* height, int i) const {
    const Entry& e = window_[i - origin_];
    return e.stamp == stamp_ ? e.height : height[i];
  }

 private:
  struct Entry {
    uint32_t stamp;  // the droplet this height belongs to
    float height;
  };
  void log(size_t cell, Field f, float v) {
    buckets_[cell >> shift_].push_back({static_cast<uint32_t>(cell), f, v});
  }
  const float* height_;
  const float* flow_;
  int n_;
  int reach_;  // cells a droplet can reach from its start cell along either axis
  size_t cells_;
  Bucket* buckets_;
  int shift_;
  std::unique_ptr<Entry[]> window_;
  ptrdiff_t origin_ = 0;  // the grid cell of window entry 0
  uint32_t stamp_ = 0;    // entries start at 0: none belongs to a droplet
  bool brush_ = false;    // the adds now coming are an erosion step's brush, logged already
};

// The brush as (column, row, weight / weight sum) taps, from makeDropBrush's flat offsets.
struct BrushTaps {
  int count = 0;
  int dx[trn::kMaxBrushSide * trn::kMaxBrushSide];
  int dy[trn::kMaxBrushSide * trn::kMaxBrushSide];
  float share[trn::kMaxBrushSide * trn::kMaxBrushSide];
};

BrushTaps brushTaps(const trn::DropBrush& b, int n) {
  BrushTaps t;
  if (!(b.sum > 0.0f)) return t;
  for (int k = 0; k < b.cells; ++k) {
    // |dx| <= kMaxDropRadius < n / 2, so the row is the offset over n rounded to the nearest.
    const int off = b.offset[k];
    const int dy = (off >= 0 ? off + n / 2 : off - n / 2) / n;
    t.dx[t.count] = off - dy * n;
    t.dy[t.count] = dy;
    t.share[t.count] = b.weight[k] / b.sum;
    ++t.count;
  }
  return t;
}

}  // namespace

namespace trn {

int64_t reproducibleDropBatch(int n) {
  return std::max<int64_t>(256, static_cast<int64_t>(n) * n / 64);
}

}  // namespace trn

uint64_t runDropletsDeterministic(const trn::Grid& grid, const trn::DropC& c, int64_t count,
                                  const SolveProgress* report) {
  if (count <= 0) return 0;
  const int n = grid.n;
  const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n);
  const int shift = rangeShift(cells);
  const int ranges = static_cast<int>(((cells - 1) >> shift) + 1);
  // Zeroed sums (field by field), and the batch's erosion as floats with a zero frame of
  // kMaxDropRadius cells, so that the brush is spread without bounds checks.
  constexpr int kPad = trn::kMaxDropRadius;
  const int side = n + 2 * kPad;
  const std::unique_ptr<uint64_t[]> sums(new uint64_t[kFields * cells]());
  uint64_t* const deposit = sums.get() + kDeposit * cells;
  uint64_t* const erosion = sums.get() + kErosion * cells;
  uint64_t* const water = sums.get() + kWater * cells;
  const std::unique_ptr<float[]> eroded(
      new float[static_cast<size_t>(side) * static_cast<size_t>(side)]());

  // max(heightCells, 1) from the droplet height scale, rounded up to a power of two 2^e: the
  // height sums count in 2^(e - kHeightFractionBits) cell units.
  int e = 0;
  std::frexp(static_cast<float>(n) / (256.0f * c.heightScale), &e);
  const float heightToFixed = std::ldexp(1.0f, kHeightFractionBits - e);
  const float heightUnit = std::ldexp(1.0f, e - kHeightFractionBits);
  const float toFixedScale[kFields] = {heightToFixed, heightToFixed, kFlowToFixed};

  trn::DropBrush brush;
  trn::makeDropBrush(brush, n, c);
  const BrushTaps taps = brushTaps(brush, n);
  const int64_t batch = trn::reproducibleDropBatch(n);
  float* const height = grid.height;
  float* const flow = grid.dropFlow;
  // buckets[t * ranges + r]: thread t's changes to the cells of range r in the current batch.
  std::vector<Bucket> buckets;
  DropletProgress progress(report, count);
  uint64_t steps = 0;
#pragma omp parallel reduction(+ : steps) if (n >= trn::kMinParallelRows)
  {
    trn::joinTeamSlice();
    const int threads = omp_get_num_threads();
#pragma omp single
    buckets.resize(static_cast<size_t>(threads) * ranges);
    LoggedCells writer(grid, c, buckets.data() + static_cast<size_t>(omp_get_thread_num()) * ranges,
                       shift);
    std::unique_ptr<float[]> spread(new float[static_cast<size_t>(n)]);
    for (int64_t first = 0; first < count; first += batch) {
      const int64_t end = std::min(count, first + batch);
      // Small chunks: a batch holds only a few thousand droplets on small grids.
#pragma omp for schedule(dynamic, 64)
      for (int64_t k = first; k < end; ++k) {
        writer.begin(static_cast<uint32_t>(k), c);
        steps += trn::dropRunWith(static_cast<uint32_t>(k), grid, c, brush, writer);
      }
      // Each range's changes from every thread into its sums, by the one thread that takes it;
      // then the range's erosion sums as floats, emptied for the next batch.
#pragma omp for schedule(dynamic, 1)
      for (int r = 0; r < ranges; ++r) {
        for (int t = 0; t < threads; ++t) {
          Bucket& b = buckets[static_cast<size_t>(t) * ranges + r];
          for (const Change& ch : b)
            sums[ch.field * cells + ch.cell] += toFixed(ch.value * toFixedScale[ch.field]);
          b.clear();
        }
        const size_t begin = static_cast<size_t>(r) << shift;
        const size_t stop = std::min(cells, begin + (size_t{1} << shift));
        size_t y = begin / static_cast<size_t>(n), x = begin - y * static_cast<size_t>(n);
        for (size_t i = begin; i < stop; ++i) {
          eroded[(y + kPad) * side + kPad + x] = fromFixed(erosion[i], heightUnit);
          erosion[i] = 0;
          if (++x == static_cast<size_t>(n)) x = 0, ++y;
        }
      }
      // Each cell: its deposits minus its share of every brush around it, added at once, the
      // taps in a fixed order (the same rounding on any thread).
#pragma omp for schedule(static)
      for (int y = 0; y < n; ++y) {
        float* acc = spread.get();
        std::fill(acc, acc + n, 0.0f);
        for (int k = 0; k < taps.count; ++k) {
          const float* src =
              eroded.get() + static_cast<size_t>(y - taps.dy[k] + kPad) * side + kPad - taps.dx[k];
          const float share = taps.share[k];
          for (int x = 0; x < n; ++x) acc[x] += share * src[x];
        }
        for (size_t x = 0, i = static_cast<size_t>(y) * n; x < static_cast<size_t>(n); ++x, ++i) {
          height[i] += fromFixed(deposit[i], heightUnit) - acc[x];
          deposit[i] = 0;
        }
      }
      // The batch is in the heights: its droplets are done.
#pragma omp master
      {
        progress.add(end - first);
        progress.report();
      }
    }
#pragma omp for schedule(static)
    for (int y = 0; y < n; ++y)
      for (size_t i = static_cast<size_t>(y) * n, rowEnd = i + n; i < rowEnd; ++i)
        flow[i] += fromFixed(water[i], kFlowUnit);
  }
  return steps;
}
