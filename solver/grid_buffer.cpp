// Grid storage: one large allocation per solve grid, aligned to 2 MiB and advised for huge
// pages where the system offers them, zeroed in parallel (which also spreads the first-touch
// page faults over the threads). Zeroing and copies share their blocks as the grid passes share
// rows (blockPass), so a descheduled thread does not hold them up.
#include "solver/grid_buffer.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "solver/parallel_threshold.h"
#include "solver/row_pass.h"

namespace trn {

namespace {

constexpr size_t kAlign = size_t{2} << 20;
std::atomic<size_t> allocLimit{std::numeric_limits<size_t>::max()};

}  // namespace

void setGridAllocLimit(size_t bytes) {
  allocLimit = bytes;
}

bool gridAllocAllowed(size_t bytes) {
  return bytes <= allocLimit.load();
}

GridBuffer::~GridBuffer() {
  std::free(data_);
}

bool GridBuffer::allocate(int n, int slices) {
  std::free(data_);
  data_ = nullptr;
  n_ = 0;
  cells_ = 0;
  slices_ = 0;
  if (n <= 0 || slices <= 0) return false;
  const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n);
  const size_t bytes = cells * sizeof(float) * static_cast<size_t>(slices);
  if (!gridAllocAllowed(bytes)) return false;
  const size_t rounded = (bytes + kAlign - 1) / kAlign * kAlign;
  void* p = std::aligned_alloc(kAlign, rounded);
  if (!p) return false;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(p, rounded, MADV_HUGEPAGE);
#endif
  // Zero in page-sized blocks shared statically among the threads.
  char* bytesPtr = static_cast<char*>(p);
  // Zero in blocks of 16 pages shared among the threads.
  constexpr size_t kBlock = size_t{16} << 12;
  const int blocks = static_cast<int>((bytes + kBlock - 1) / kBlock);
  blockPass(blocks, n >= kMinParallelRows, [&](int b) {
    const size_t start = static_cast<size_t>(b) * kBlock;
    const size_t len = start + kBlock <= bytes ? kBlock : bytes - start;
    std::memset(bytesPtr + start, 0, len);
  });
  data_ = static_cast<float*>(p);
  n_ = n;
  cells_ = cells;
  slices_ = slices;
  return true;
}

void copyField(float* dst, const float* src, int n) {
  rowPass(n, [&](int y) {
    const size_t off = static_cast<size_t>(y) * n;
    std::memcpy(dst + off, src + off, sizeof(float) * n);
  });
}

void resizeForOverwrite(std::vector<float>& dst, size_t count) {
  if (dst.capacity() < count) std::vector<float>().swap(dst);
  dst.resize(count);
}

void zeroField(std::vector<float>& dst, size_t count) {
  if (dst.capacity() < count) std::vector<float>().swap(dst);
  dst.assign(count, 0.0f);
}

void copyToResult(std::vector<float>& dst, const float* src, size_t count) {
  resizeForOverwrite(dst, count);
  constexpr size_t kBlock = size_t{1} << 16;
  const int blocks = static_cast<int>((count + kBlock - 1) / kBlock);
  float* out = dst.data();
  blockPass(blocks, count >= kMinParallelCells, [&](int b) {
    const size_t start = static_cast<size_t>(b) * kBlock;
    const size_t len = start + kBlock <= count ? kBlock : count - start;
    std::memcpy(out + start, src + start, sizeof(float) * len);
  });
}

Grid GridBuffer::grid() const {
  if (!data_) {
    Grid g{};
    g.n = n_;
    return g;
  }
  assert(slices_ >= kFieldSlices);
  return fieldGrid(data_, n_);
}

}  // namespace trn
