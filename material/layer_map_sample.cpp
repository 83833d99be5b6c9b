// Triplanar weights are nx^4, ny^4, nz^4 normalised; a projection whose weight is at most 0.02 is
// not evaluated, and the used weights are renormalised. The side projections take the terrain
// height in tile units as their second coordinate.
#include "material/layer_map_sample.h"

#include <algorithm>

#include "host/texmap.h"
#include "material/tile_sc.h"
#include "solver/sample.h"

AColor sampleLayerMap(Texmap* map, float tile, ShadeContext& sc, float u, float v,
                      const Point3& duvw, const SampleSource& source, float size, bool triplanar) {
  const float t = std::max(tile, 0.001f);
  const float rep = size / t;
  const Point3 d = duvw * rep;
  if (!triplanar) {
    TileSC tsc(sc, Point3(rep * u, rep * v, 0.0f), d);
    return map->EvalColor(tsc);
  }
  const Point3 n = gridNormal(source, u, v);
  const float x4 = n.x * n.x * n.x * n.x, y4 = n.y * n.y * n.y * n.y, z4 = n.z * n.z * n.z * n.z;
  const float sum = x4 + y4 + z4;
  const float wx = x4 / sum, wy = y4 / sum, wz = z4 / sum;
  const size_t cells = static_cast<size_t>(source.n) * static_cast<size_t>(source.n);
  float hU = 0.0f;
  if (source.n >= 2 && source.heights != nullptr && source.heightCount == cells) {
    const float fn = static_cast<float>(source.n - 1);
    const float h = trn::sampleBilinear(source.heights, source.n, fn * u, fn * v);
    hU = h * (size / fn) / t;
  }
  const struct {
    float weight;
    Point3 uvw;
  } projections[3] = {{wz, Point3(rep * u, rep * v, 0.0f)},
                      {wx, Point3(rep * v, hU, 0.0f)},
                      {wy, Point3(rep * u, hU, 0.0f)}};
  AColor acc{0.0f, 0.0f, 0.0f, 0.0f};
  float used = 0.0f;
  for (const auto& p : projections) {
    if (!(p.weight > 0.02f)) continue;
    TileSC tsc(sc, p.uvw, d);
    const AColor c = map->EvalColor(tsc);
    acc.r += c.r * p.weight;
    acc.g += c.g * p.weight;
    acc.b += c.b * p.weight;
    acc.a += c.a * p.weight;
    used += p.weight;
  }
  return {acc.r / used, acc.g / used, acc.b / used, acc.a / used};
}
