// The export's ambient occlusion: for each of 12 directions the steepest rise of the height
// field within a reach, searched at distances growing by x 1.5 from one sample; the occlusion
// of a point is the mean over the directions of the sine of that horizon angle.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/height_field.h"

namespace tools {

struct AoOffset {
  int dx, dy;    // samples along +X and +Y
  float length;  // scene units
};

constexpr int kAoDirections = 12;

// The offsets of each direction d (angle d · 30° + 0.13 rad), consecutive duplicates dropped,
// for distances from texel up to reach (scene units).
std::vector<std::vector<AoOffset>> aoDirections(float reach, float texel);

// The horizon term of one direction at height h0: the largest delta / sqrt(length² + delta²)
// over the offsets whose sample rises above h0 (delta > 0), else 0. at(dx, dy) gives the
// clamped neighbour's height.
template <class At>
inline float horizonSine(const std::vector<AoOffset>& offsets, float h0, const At& at) {
  float e = 0.0f;
  for (const AoOffset& o : offsets) {
    const float delta = at(o.dx, o.dy) - h0;
    if (delta > 0.0f) {
      const float s = delta / std::sqrt(o.length * o.length + delta * delta);
      if (s > e) e = s;
    }
  }
  return e;
}

// Fills g x g grey bytes (1 - the mean horizon sine), output row 0 the field's maximum-Y row.
// Rows are shared among threads in chunks of 8.
void fillAmbientOcclusion(const HeightField& field, float reach, float texel, uint8_t* grey);

}  // namespace tools
