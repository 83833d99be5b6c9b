// The normal of a slope (dx, dy) is (-dx, -dy, 1) / |...|; the light direction is
// (-1, 1, sqrt 2) / 2, so flat ground takes cos 45° of it.
#include "app/hillshade.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace geolume {

namespace {

constexpr float kLightX = -0.5f, kLightY = 0.5f, kLightZ = 0.70710678f;

float lit(float dx, float dy) {
  const float lambert = (-dx * kLightX - dy * kLightY + kLightZ) / std::sqrt(dx * dx + dy * dy + 1);
  return kHillshadeAmbient + (1.0f - kHillshadeAmbient) * std::max(lambert, 0.0f);
}

}  // namespace

float hillshadeFactor(float dx, float dy) {
  return lit(dx, dy) / lit(0.0f, 0.0f);
}

std::vector<float> hillshadeFactors(const std::vector<float>& h, int g, float texel, int n) {
  std::vector<float> out(static_cast<size_t>(n) * static_cast<size_t>(n));
  const float scale = float(g - 1) / float(n);
  auto at = [&](int r, int c) { return h[static_cast<size_t>(r) * static_cast<size_t>(g) + c]; };
#pragma omp parallel for schedule(static)
  for (int i = 0; i < n; ++i) {
    const float y = (float(n - 1 - i) + 0.5f) * scale;
    const int r = std::min(int(y), g - 2);
    const float fy = y - float(r);
    for (int j = 0; j < n; ++j) {
      const float x = (float(j) + 0.5f) * scale;
      const int c = std::min(int(x), g - 2);
      const float fx = x - float(c);
      const float dx =
          ((at(r, c + 1) - at(r, c)) * (1.0f - fy) + (at(r + 1, c + 1) - at(r + 1, c)) * fy) /
          texel;
      const float dy =
          ((at(r + 1, c) - at(r, c)) * (1.0f - fx) + (at(r + 1, c + 1) - at(r, c + 1)) * fx) /
          texel;
      out[static_cast<size_t>(i) * static_cast<size_t>(n) + j] = hillshadeFactor(dx, dy);
    }
  }
  return out;
}

}  // namespace geolume
