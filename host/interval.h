// Animation time in ticks and validity intervals. A frame is 160 ticks (4800 ticks per second at
// 30 frames per second); an interval is closed at both ends and empty when start > end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

using TimeValue = int32_t;

constexpr TimeValue kTicksPerFrame = 160;
constexpr TimeValue kTicksPerSecond = 4800;
constexpr TimeValue kTimeNegInfinity = std::numeric_limits<TimeValue>::min();
constexpr TimeValue kTimePosInfinity = std::numeric_limits<TimeValue>::max();

constexpr TimeValue framesToTicks(int frame) {
  return frame * kTicksPerFrame;
}
constexpr double ticksToFrames(TimeValue t) {
  return double(t) / kTicksPerFrame;
}

class Interval {
 public:
  constexpr Interval() = default;  // forever
  constexpr Interval(TimeValue start, TimeValue end) : start_(start), end_(end) {}
  static constexpr Interval Forever() { return {kTimeNegInfinity, kTimePosInfinity}; }
  static constexpr Interval Never() { return {kTimePosInfinity, kTimeNegInfinity}; }
  static constexpr Interval Instant(TimeValue t) { return {t, t}; }

  constexpr TimeValue Start() const { return start_; }
  constexpr TimeValue End() const { return end_; }
  constexpr bool Empty() const { return start_ > end_; }
  constexpr bool IsForever() const { return *this == Forever(); }
  constexpr bool InInterval(TimeValue t) const { return start_ <= t && t <= end_; }
  constexpr void SetInfinite() { *this = Forever(); }
  constexpr void SetEmpty() { *this = Never(); }
  constexpr void SetInstant(TimeValue t) { *this = Instant(t); }

  // Intersection; any empty result is the canonical Never().
  constexpr Interval& operator&=(const Interval& o) {
    start_ = std::max(start_, o.start_);
    end_ = std::min(end_, o.end_);
    if (start_ > end_) *this = Never();
    return *this;
  }
  constexpr friend Interval operator&(Interval a, const Interval& b) { return a &= b; }
  constexpr bool operator==(const Interval&) const = default;

 private:
  TimeValue start_ = kTimeNegInfinity;
  TimeValue end_ = kTimePosInfinity;
};
