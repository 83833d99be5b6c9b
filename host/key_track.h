// Keyframed values with linear interpolation: constant before the first key and after the last,
// straight lines between neighbouring keys. Any track of two or more keys counts as animated, and
// reading it narrows the caller's validity to the instant read.
#pragma once

#include <algorithm>
#include <vector>

#include "host/geom.h"
#include "host/interval.h"

inline float lerpValue(float a, float b, float s) {
  return a + (b - a) * s;
}
inline Color lerpValue(const Color& a, const Color& b, float s) {
  return {lerpValue(a.r, b.r, s), lerpValue(a.g, b.g, s), lerpValue(a.b, b.b, s)};
}

template <typename V>
struct Key {
  TimeValue time;
  V value;
  bool operator==(const Key&) const = default;
};

template <typename V>
class KeyTrack {
 public:
  bool empty() const { return keys_.empty(); }
  int size() const { return int(keys_.size()); }
  const std::vector<Key<V>>& keys() const { return keys_; }
  void clear() { keys_.clear(); }

  // Adds a key at t, or moves the value of the key already there.
  void setKey(TimeValue t, const V& v) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), t,
                               [](const Key<V>& k, TimeValue tt) { return k.time < tt; });
    if (it != keys_.end() && it->time == t)
      it->value = v;
    else
      keys_.insert(it, {t, v});
  }

  // Keys from a file or an undo record; they are sorted and a repeated time keeps the last.
  void assign(std::vector<Key<V>> keys) {
    keys_.clear();
    for (const Key<V>& k : keys) setKey(k.time, k.value);
  }

  // Value at t; the track must not be empty.
  V value(TimeValue t, Interval* valid) const {
    if (valid && keys_.size() >= 2) *valid &= Interval::Instant(t);
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](TimeValue tt, const Key<V>& k) { return tt < k.time; });
    auto lo = hi - 1;
    // In double: key times from a file may lie near both ends of the tick range.
    float s = float((double(t) - lo->time) / (double(hi->time) - lo->time));
    return lerpValue(lo->value, hi->value, s);
  }

 private:
  std::vector<Key<V>> keys_;
};
