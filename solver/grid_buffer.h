// Zeroed field storage of one CPU solve grid: slices of n x n floats in one allocation, laid out
// as solver/field_layout.h fixes for both paths, and the trn::Grid view over them. Allocation
// failure is reported, never thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/field_layout.h"
#include "solver/kernel_records.h"

namespace trn {

class GridBuffer {
 public:
  GridBuffer() = default;
  GridBuffer(const GridBuffer&) = delete;
  GridBuffer& operator=(const GridBuffer&) = delete;
  ~GridBuffer();

  // Allocates and zeroes `slices` slices of n x n floats (the zeroing is spread over the pass
  // pool's threads from kMinParallelRows rows on); a solve grid takes kFieldSlices. False, with
  // nothing held, when the memory is not available.
  bool allocate(int n, int slices);
  bool empty() const { return data_ == nullptr; }
  float* slice(int k) const { return data_ + static_cast<size_t>(k) * cells_; }
  // Grid record over the slices (fieldGrid; at least kFieldSlices must be held); no river
  // polyline.
  Grid grid() const;

 private:
  float* data_ = nullptr;
  size_t cells_ = 0;
  int n_ = 0;
  int slices_ = 0;
};

// Copies an n x n field, rows shared among the threads (rowPass) from kMinParallelRows
// rows on.
void copyField(float* dst, const float* src, int n);

// dst = the count floats at src; the copy is shared among the threads. Allocation failure
// throws std::bad_alloc (the solve turns it into an empty result).
void copyToResult(std::vector<float>& dst, const float* src, size_t count);

// dst sized to count floats whose values the caller overwrites: storage too small is released
// before the new block is taken, so the old and the new are never held together. Allocation
// failure throws std::bad_alloc.
void resizeForOverwrite(std::vector<float>& dst, size_t count);
// The same, then every value 0.
void zeroField(std::vector<float>& dst, size_t count);

// Test hook: grid allocations of more than `bytes` fail as if memory had run out. SIZE_MAX
// (the default) removes the limit.
void setGridAllocLimit(size_t bytes);
// Whether a grid of `bytes` in all (one allocation or several) is within that limit.
bool gridAllocAllowed(size_t bytes);

}  // namespace trn
