// Normal map: one pass over rows, each pixel from its four neighbours (clamped at the edges).
#include "io/normal_map.h"

#include <cstddef>

namespace geolume::io {

void fillNormalMap(const float* h, int g, float texel, uint8_t* bgr) {
  const float span = 2.0f * texel;
  auto at = [&](int r, int c) { return h[static_cast<size_t>(r) * g + c]; };
#pragma omp parallel for schedule(static)
  for (int i = 0; i < g; ++i) {
    const int r = g - 1 - i;
    const int up = r + 1 < g ? r + 1 : g - 1, down = r > 0 ? r - 1 : 0;
    uint8_t* out = bgr + static_cast<size_t>(i) * g * 3;
    for (int c = 0; c < g; ++c) {
      const int right = c + 1 < g ? c + 1 : g - 1, left = c > 0 ? c - 1 : 0;
      const float dx = (at(r, right) - at(r, left)) / span;
      const float dy = (at(up, c) - at(down, c)) / span;
      normalPixel(dx, dy, out + static_cast<size_t>(c) * 3);
    }
  }
}

}  // namespace geolume::io
