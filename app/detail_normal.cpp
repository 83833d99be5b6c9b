// Sample (c, r) of the field lies at mesh coordinates c·(n - 1)/(g - 1), r·(n - 1)/(g - 1); the
// mesh surface there is the bilinear blend of the four vertices around it.
#include "app/detail_normal.h"

#include <algorithm>
#include <cstddef>

#include "io/normal_map.h"

namespace geolume {

std::vector<float> heightAboveMesh(const std::vector<float>& field, int g,
                                   const std::vector<float>& mesh, int n) {
  std::vector<float> out(field.size());
  const double scale = double(n - 1) / double(g - 1);
  auto at = [&](int r, int c) { return mesh[static_cast<size_t>(r) * n + c]; };
#pragma omp parallel for schedule(static)
  for (int r = 0; r < g; ++r) {
    const double y = r * scale;
    const int y0 = std::min(int(y), n - 2);
    const float fy = float(y - y0);
    for (int c = 0; c < g; ++c) {
      const double x = c * scale;
      const int x0 = std::min(int(x), n - 2);
      const float fx = float(x - x0);
      const float low = at(y0, x0) + (at(y0, x0 + 1) - at(y0, x0)) * fx;
      const float high = at(y0 + 1, x0) + (at(y0 + 1, x0 + 1) - at(y0 + 1, x0)) * fx;
      const size_t k = static_cast<size_t>(r) * g + c;
      out[k] = field[k] - (low + (high - low) * fy);
    }
  }
  return out;
}

std::vector<uint8_t> detailNormalMap(const std::vector<float>& field, int g,
                                     const std::vector<float>& mesh, int n, float texel) {
  const std::vector<float> above = heightAboveMesh(field, g, mesh, n);
  std::vector<uint8_t> bgr(above.size() * 3);
  io::fillNormalMap(above.data(), g, texel, bgr.data());
  return bgr;
}

}  // namespace geolume
