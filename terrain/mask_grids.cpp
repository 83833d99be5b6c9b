// Mask grids of a solve result: normalised water, deposition and droplet flow, cavity and ridges
// from the difference to a twice box-blurred height field, and talus from the slope field and its
// blur. The box filter keeps a running sum per row and per column, so it costs O(1) per cell.
#include "terrain/mask_grids.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "solver/parallel_threshold.h"
#include "solver/row_pass.h"

namespace {

// Columns handled together by one thread in the vertical pass: the running sums of a block stay
// in registers and cache while the pass walks down the rows.
constexpr int kColumnBlock = 64;

// Grids smaller than this are filled on the calling thread: forking a team costs more.
constexpr size_t kParallelCells = trn::kMinParallelCells;

// Cells a thread claims at a time in a pass over all cells.
constexpr size_t kCellBlock = 4096;

// Blocks of a pass over count cells.
int cellBlocks(size_t count) {
  return static_cast<int>((count + kCellBlock - 1) / kCellBlock);
}

// Runs cells(block, begin, end) over the cells [0, count) in blocks of kCellBlock, shared among
// the team as rowPass shares rows: each thread starts on its own blocks and then takes what the
// others have not claimed, so a thread the system has descheduled holds up the pass by one block
// at most. Blocks are independent, so who runs one never changes it.
template <typename Cells>
void cellPass(size_t count, const Cells& cells) {
  const int blocks = cellBlocks(count);
  const auto block = [&](int b) {
    const size_t begin = static_cast<size_t>(b) * kCellBlock;
    cells(b, begin, std::min(count, begin + kCellBlock));
  };
  trn::blockPass(blocks, count >= kParallelCells, block);
}

void blurRows(const float* src, float* dst, int n, int r) {
  trn::rowPass(n, [&](int y) {
    const float* in = src + static_cast<size_t>(y) * n;
    float* out = dst + static_cast<size_t>(y) * n;
    double sum = 0.0;
    int lo = 0;
    int hi = std::min(n - 1, r);
    for (int k = lo; k <= hi; ++k) sum += in[k];
    for (int j = 0; j < n; ++j) {
      out[j] = static_cast<float>(sum / static_cast<double>(hi - lo + 1));
      if (j + 1 + r <= n - 1) {
        sum += in[j + 1 + r];
        ++hi;
      }
      if (j - r >= 0) {
        sum -= in[j - r];
        ++lo;
      }
    }
  });
}

void blurColumns(const float* src, float* dst, int n, int r) {
  const int blocks = (n + kColumnBlock - 1) / kColumnBlock;
  // Few and equal blocks of columns, shared as rows are.
  trn::blockPass(blocks, static_cast<size_t>(n) * n >= kParallelCells, [&](int b) {
    const int x0 = b * kColumnBlock;
    const int w = std::min(kColumnBlock, n - x0);
    double sum[kColumnBlock] = {};
    int lo = 0;
    int hi = std::min(n - 1, r);
    for (int k = lo; k <= hi; ++k) {
      const float* in = src + static_cast<size_t>(k) * n + x0;
      for (int c = 0; c < w; ++c) sum[c] += in[c];
    }
    for (int y = 0; y < n; ++y) {
      float* out = dst + static_cast<size_t>(y) * n + x0;
      const double count = static_cast<double>(hi - lo + 1);
      for (int c = 0; c < w; ++c) out[c] = static_cast<float>(sum[c] / count);
      if (y + 1 + r <= n - 1) {
        const float* in = src + static_cast<size_t>(y + 1 + r) * n + x0;
        for (int c = 0; c < w; ++c) sum[c] += in[c];
        ++hi;
      }
      if (y - r >= 0) {
        const float* in = src + static_cast<size_t>(y - r) * n + x0;
        for (int c = 0; c < w; ++c) sum[c] -= in[c];
        ++lo;
      }
    }
  });
}

// Temporary grids are written whole by the parallel passes before they are read, so they are not
// zero-filled first (which would also fault their pages in on one thread).
std::unique_ptr<float[]> uninitialisedGrid(size_t count) {
  return std::unique_ptr<float[]>(new float[count]);
}

// The largest of `least` and of f(a[i]) over all cells: the largest of each block, then of
// those (a maximum is the same in any order).
template <typename F>
float largestOf(const float* a, size_t count, float least, const F& f) {
  std::vector<float> part(static_cast<size_t>(cellBlocks(count)), least);
  cellPass(count, [&](int b, size_t i0, size_t i1) {
    float m = least;
    for (size_t i = i0; i < i1; ++i) m = std::max(m, f(a[i]));
    part[static_cast<size_t>(b)] = m;
  });
  float m = least;
  for (float v : part) m = std::max(m, v);
  return m;
}

float largest(const float* a, size_t count) {
  return largestOf(a, count, -INFINITY, [](float v) { return v; });
}

}  // namespace

void heightRange(const float* h, size_t count, float& lowest, float& highest) {
  if (count == 0) {
    lowest = highest = 0.0f;
    return;
  }
  std::vector<std::pair<float, float>> part(static_cast<size_t>(cellBlocks(count)));
  cellPass(count, [&](int b, size_t i0, size_t i1) {
    float lo = h[i0], hi = h[i0];
    for (size_t i = i0; i < i1; ++i) {
      lo = std::min(lo, h[i]);
      hi = std::max(hi, h[i]);
    }
    part[static_cast<size_t>(b)] = {lo, hi};
  });
  float lo = h[0], hi = h[0];
  for (const auto& [l, u] : part) {
    lo = std::min(lo, l);
    hi = std::max(hi, u);
  }
  lowest = lo;
  highest = hi;
}

void fillWetness(const float* waterSum, size_t count, float* out) {
  const float w = count ? std::max(0.0f, largest(waterSum, count)) : 0.0f;
  const float logMax = logf(1.0f + std::max(w, 0.000001f));
  cellPass(count, [&](int, size_t i0, size_t i1) {
    for (size_t i = i0; i < i1; ++i) out[i] = logMask(waterSum[i], logMax);
  });
}

void fillDeposition(const float* heightChange, size_t count, float* out) {
  const float m = largestOf(heightChange, count, 0.0f, [](float v) { return std::fabs(v); });
  const float d = std::max(0.000001f, m);
  cellPass(count, [&](int, size_t i0, size_t i1) {
    for (size_t i = i0; i < i1; ++i) out[i] = std::max(heightChange[i], 0.0f) / d;
  });
}

void boxBlur(const float* src, float* dst, int n, int r, float* scratch) {
  if (n <= 0) return;
  std::unique_ptr<float[]> own;
  if (scratch == nullptr) {
    own = uninitialisedGrid(static_cast<size_t>(n) * n);
    scratch = own.get();
  }
  blurRows(src, scratch, n, r);
  blurColumns(scratch, dst, n, r);
}

MaskGrids deriveMaskGrids(const SolveResult& result, float size) {
  MaskGrids m;
  deriveMaskGrids(result, size, m);
  return m;
}

void deriveMaskGrids(const SolveResult& result, float size, MaskGrids& m) {
  const int n = result.resolution;
  const size_t count = static_cast<size_t>(std::max(n, 0)) * static_cast<size_t>(std::max(n, 0));
  if (n < 2 || result.height.size() != count) {
    for (std::vector<float>* g :
         {&m.wetness, &m.deposition, &m.flow, &m.cavity, &m.ridges, &m.talus})
      g->clear();
    m.lowestZ = 0.0f;
    m.highestZ = 1.0f;
    return;
  }
  const float* h = result.height.data();

  float lo, hi;
  heightRange(h, count, lo, hi);
  const float cell = size / static_cast<float>(n - 1);
  m.lowestZ = lo * cell;
  m.highestZ = hi * cell;

  // A field the solve did not produce at this size reads as zero everywhere.
  const auto prepare = [count](std::vector<float>& grid, bool present) {
    if (present)
      grid.resize(count);
    else
      grid.assign(count, 0.0f);
    return present;
  };
  if (prepare(m.wetness, result.waterSum.size() == count))
    fillWetness(result.waterSum.data(), count, m.wetness.data());
  if (prepare(m.deposition, result.heightChange.size() == count))
    fillDeposition(result.heightChange.data(), count, m.deposition.data());
  if (prepare(m.flow, result.dropFlow.size() == count)) {
    const float* f = result.dropFlow.data();
    const float fmax = std::max(0.0f, largest(f, count));
    const float logMax = logf(1.0f + std::max(fmax, 0.000001f));
    float* out = m.flow.data();
    cellPass(count, [&](int, size_t i0, size_t i1) {
      for (size_t i = i0; i < i1; ++i) {
        const float l = logMask(f[i], logMax);
        out[i] = l * l * l;
      }
    });
  }

  const int r = maskBlurRadius(n);
  m.cavity.resize(count);
  m.ridges.resize(count);
  m.talus.resize(count);
  const std::unique_ptr<float[]> scratch = uninitialisedGrid(count);
  // Twice blurred heights land in cavity; ridges holds the first pass meanwhile.
  boxBlur(h, m.ridges.data(), n, r, scratch.get());
  boxBlur(m.ridges.data(), m.cavity.data(), n, r, scratch.get());

  // Row sums first, then added in row order: the total does not depend on the thread count.
  std::vector<double> rowSum(n);
  float* cav = m.cavity.data();
  float* rid = m.ridges.data();
  trn::rowPass(n, [&](int y) {
    double s = 0.0;
    const size_t row = static_cast<size_t>(y) * n;
    for (int x = 0; x < n; ++x) s += std::fabs(static_cast<double>(cav[row + x] - h[row + x]));
    rowSum[y] = s;
  });
  double total = 0.0;
  for (double s : rowSum) total += s;
  const float v = static_cast<float>(0.5 * static_cast<double>(count) / std::max(total, 0.000001));
  cellPass(count, [&](int, size_t i0, size_t i1) {
    for (size_t i = i0; i < i1; ++i) {
      const float d = cav[i] - h[i];
      cav[i] = std::min(std::max(d * v, 0.0f), 1.0f);
      rid[i] = std::min(std::max(-d * v, 0.0f), 1.0f);
    }
  });

  // Slope tangent per cell, then its wider blur into talus, combined in place.
  const std::unique_ptr<float[]> slope = uninitialisedGrid(count);
  float* sl = slope.get();
  trn::rowPass(n, [&](int y) {
    for (int x = 0; x < n; ++x) {
      float gx, gy;
      cellGradient(h, n, x, y, gx, gy);
      sl[static_cast<size_t>(y) * n + x] = sqrtf(gx * gx + gy * gy);
    }
  });
  float* ta = m.talus.data();
  boxBlur(sl, ta, n, 3 * r, scratch.get());
  cellPass(count, [&](int, size_t i0, size_t i1) {
    for (size_t i = i0; i < i1; ++i) ta[i] = talusMask(sl[i], ta[i]);
  });
}
