// Small grids for the erosion stage tests: a zeroed trn::Grid over its own buffer, fill helpers
// and exact comparisons of whole fields.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "solver/generation.h"
#include "solver/grid_buffer.h"
#include "solver/kernel_records.h"
#include "tests/solver/settings_fixture.h"

namespace trn::testing {

struct TestGrid {
  GridBuffer buffer;
  Grid g{};
  int n = 0;

  explicit TestGrid(int size) : n(size) {
    EXPECT_TRUE(buffer.allocate(size, kFieldSlices));
    g = buffer.grid();
  }
  size_t cells() const { return static_cast<size_t>(n) * n; }
  float& at(float* field, int x, int y) const { return field[x + y * n]; }
  void fill(float* field, const std::function<float(int, int)>& f) const {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) field[x + y * n] = f(x, y);
  }
  std::vector<float> copy(const float* field) const { return {field, field + cells()}; }
  // Copies every field of `other` (same size) into this grid; pointer roles are taken from the
  // other grid's current height/heightAlt order.
  void assign(const TestGrid& other) {
    std::memcpy(buffer.slice(0), other.buffer.slice(0), sizeof(float) * cells() * (kFieldSlices));
    g = buffer.grid();
    if (other.g.height != other.buffer.slice(0)) std::swap(g.height, g.heightAlt);
    g.riverPoints = other.g.riverPoints;
    g.riverCount = other.g.riverCount;
  }
};

inline void generate(TestGrid& t, const GenC& g) {
  t.fill(t.g.height, [&](int x, int y) { return cellHeight(x, y, g); });
}

// Field equality bit for bit (NaN-safe and sign-of-zero aware via memcmp).
inline ::testing::AssertionResult sameBits(const float* a, const float* b, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (std::memcmp(a + i, b + i, sizeof(float)) != 0)
      return ::testing::AssertionFailure()
             << "first difference at index " << i << ": " << a[i] << " vs " << b[i];
  return ::testing::AssertionSuccess();
}

// An n x n field of f(x, y), index x + y·n.
inline std::vector<float> fieldOf(int n, float (*f)(int, int)) {
  std::vector<float> v(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) v[x + static_cast<size_t>(y) * n] = f(x, y);
  return v;
}

inline double fieldSum(const float* f, size_t count) {
  double s = 0.0;
  for (size_t i = 0; i < count; ++i) s += f[i];
  return s;
}

}  // namespace trn::testing
