// The ranges of the settings fields and the clamp that applies them, both from the rows of
// GEOLUME_SOLVE_FIELDS.
#include "solver/settings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace trn {

namespace {

template <class T>
using RangeOf = std::conditional_t<std::is_same_v<T, float>, FloatFieldRange, IntFieldRange>;

// The clamped fields of type T, in declaration order.
template <class T>
constexpr int clampedCount() {
  int count = 0;
  forEachSolveField([&](const auto& row) {
    if constexpr (std::is_same_v<SolveFieldType<decltype(row)>, T>)
      count += row.clamp != SolveClamp::kNone;
  });
  return count;
}

template <class T>
constexpr std::array<RangeOf<T>, clampedCount<T>()> clampedRanges() {
  std::array<RangeOf<T>, clampedCount<T>()> out{};
  size_t k = 0;
  forEachSolveField([&](const auto& row) {
    if constexpr (std::is_same_v<SolveFieldType<decltype(row)>, T>) {
      if (row.clamp == SolveClamp::kNone) return;
      if constexpr (std::is_same_v<T, float>)
        out[k++] = {row.name, row.field, row.lo, row.hi};
      else
        out[k++] = {row.name, row.field, row.lo, row.hi, row.clamp == SolveClamp::kChoice};
    }
  });
  return out;
}

constexpr auto kFloatRanges = clampedRanges<float>();
constexpr auto kIntRanges = clampedRanges<int>();

}  // namespace

std::span<const FloatFieldRange> floatFieldRanges() {
  return kFloatRanges;
}

std::span<const IntFieldRange> intFieldRanges() {
  return kIntRanges;
}

}  // namespace trn

void clampSolveSettings(SolveSettings& s) {
  static const SolveSettings defaults;
  // The bound first: a NaN size (from a damaged scene, say) becomes 1 rather than the default.
  s.size = std::max(1.0f, s.size);
  for (const trn::FloatFieldRange& r : trn::floatFieldRanges()) {
    float& v = s.*r.field;
    v = std::isnan(v) ? defaults.*r.field : std::clamp(v, r.lo, r.hi);
  }
  for (const trn::IntFieldRange& r : trn::intFieldRanges()) {
    int& v = s.*r.field;
    if (r.outsideToDefault && (v < r.lo || v > r.hi))
      v = defaults.*r.field;
    else
      v = std::clamp(v, r.lo, r.hi);
  }
}
