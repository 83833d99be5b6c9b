// Bytes <-> SolveSettings for fuzz_solve and its seeds. Every field of GEOLUME_SOLVE_FIELDS in its
// order as its raw little-endian bytes (floats as bit patterns, so NaN, infinities, denormals and
// huge values all arrive; bool as one byte), then a byte of river points and their (x, y) float
// pairs, then the sculpt grid's floats. An input that ends early leaves the remaining fields at a
// new terrain's values, so short inputs stay close to real settings.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "solver/settings.h"
#include "solver/solve.h"

namespace fuzzin {

// Sculpt grids of at most this many cells per side come from the input; a larger or smaller
// sculptRes is kept as given but gets no grid (the solver then ignores it).
constexpr int kMaxSculptRes = 32;
constexpr int kMinSculptRes = 2;
// At most this many river points (the terrain samples 257).
constexpr int kMaxRiverPoints = 255;

// Settings and the storage their sculpt pointer refers to.
struct SolveInput {
  SolveSettings settings;
  std::vector<float> sculpt;
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  // Overwrites v with the next sizeof(T) bytes; false (v unchanged) when they are not there.
  template <typename T>
  bool next(T& v) {
    if (size_t(end_ - p_) < sizeof(T)) return false;
    if constexpr (std::is_same_v<T, bool>) {
      v = (*p_ & 1) != 0;
    } else {
      std::memcpy(&v, p_, sizeof(T));
    }
    p_ += sizeof(T);
    return true;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

inline SolveInput decodeSolveInput(const uint8_t* data, size_t size) {
  SolveInput in;
  SolveSettings& s = in.settings;
  Reader r(data, size);
  bool more = true;
  trn::forEachSolveField([&](const auto& row) { more = more && r.next(s.*row.field); });
  uint8_t points = 0;
  if (more && r.next(points)) {
    for (int i = 0; i < points && i < kMaxRiverPoints; ++i) {
      float x = 0.0f, y = 0.0f;
      if (!r.next(x) || !r.next(y)) break;
      s.riverSamples.push_back(x);
      s.riverSamples.push_back(y);
    }
  }
  if (s.sculptRes >= kMinSculptRes && s.sculptRes <= kMaxSculptRes) {
    in.sculpt.assign(size_t(s.sculptRes) * s.sculptRes, 0.0f);
    for (float& v : in.sculpt)
      if (!r.next(v)) break;
    s.sculptGrid = in.sculpt.data();
  }
  return in;
}

inline std::vector<uint8_t> encodeSolveInput(const SolveSettings& s) {
  std::vector<uint8_t> out;
  auto put = [&out](const auto& v) {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, bool>) {
      out.push_back(v ? 1 : 0);
    } else {
      const auto* b = reinterpret_cast<const uint8_t*>(&v);
      out.insert(out.end(), b, b + sizeof v);
    }
  };
  trn::forEachSolveField([&](const auto& row) { put(s.*row.field); });
  const size_t points = std::min<size_t>(s.riverSamples.size() / 2, kMaxRiverPoints);
  put(uint8_t(points));
  for (size_t i = 0; i < points * 2; ++i) put(s.riverSamples[i]);
  if (s.sculptGrid && s.sculptRes >= kMinSculptRes && s.sculptRes <= kMaxSculptRes)
    for (int i = 0; i < s.sculptRes * s.sculptRes; ++i) put(s.sculptGrid[i]);
  return out;
}

}  // namespace fuzzin
