// Material preview pixels (linear colours from the map, hillshaded, sRGB-encoded to bytes) and
// samples.
#include "app/material_preview.h"

#include <algorithm>
#include <cmath>

#include "app/cli_common.h"
#include "app/hillshade.h"
#include "app/terrain_session.h"
#include "common/bake_sc.h"
#include "common/export_heights_api.h"
#include "common/material_rows_api.h"
#include "common/terrain_data_api.h"
#include "host/texmap.h"

namespace geolume {

namespace {

// The hillshade's height field has at most this many cells a side (64 MiB of floats); a larger
// picture takes its slopes from the field's bilinear surface.
constexpr int kMaxShadeCells = 4096;

// Linear 0..1 to an sRGB-encoded byte.
uint8_t srgbByte(float linear) {
  const float x = linear < 0.0f ? 0.0f : (linear > 1.0f ? 1.0f : linear);
  // The sRGB transfer curve: linear 0.5 becomes about 0.735, stored as 188. The second clamp
  // catches rounding just outside 0..1.
  const float e = x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
  const float c = e < 0.0f ? 0.0f : (e > 1.0f ? 1.0f : e);
  return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

}  // namespace

std::vector<float> previewShadeFactors(const TerrainSession& s, int n) {
  ExportHeightsInterface* heights = exportHeightsInterface();
  TerrainDataInterface* data = terrainDataInterface();
  TerrainStatusFields status;
  if (!heights || !data || !data->statusFields(s.node, status))
    throw CommandError("the terrain's heights cannot be read for the hillshade");
  // Samples sit on cell corners, so there is one more a side than cells: n = 1024 takes 1025
  // samples, n = 8192 is held to 4097. The spacing passed on below is therefore size / (g - 1).
  const int g = std::min(n, kMaxShadeCells) + 1;
  std::vector<float> field;
  float lowest = 0.0f, highest = 0.0f;
  if (!heights->sampleHeights(s.node, g, field, lowest, highest))
    throw CommandError("the terrain's heights cannot be read for the hillshade");
  return hillshadeFactors(field, g, float(status.size / double(g - 1)), n);
}

std::vector<uint8_t> materialPreviewPixels(Texmap* map, int n, const std::vector<float>& shade) {
  std::vector<uint8_t> pixels(static_cast<size_t>(n) * n * 3);
  MaterialRowsInterface* rows = materialRowsInterface();
#pragma omp parallel
  {
    // One row buffer per thread, filled anew for each i. Rows write separate parts of pixels, so
    // no lock is needed, but map is evaluated from several threads at once.
    std::vector<AColor> row(n);
#pragma omp for schedule(dynamic, 8)
    for (int i = 0; i < n; ++i) {
      // Decided row by row: when the interface is absent or declines, the loop below fills every
      // texel of the row itself.
      if (!rows || !rows->evalRow(map, 0, i, n, row.data()))
        for (int j = 0; j < n; ++j) {
          BakeSC sc = BakeSC::texel(0, j, i, n);
          row[j] = map->EvalColor(sc);
        }
      if (!shade.empty())
        for (int j = 0; j < n; ++j) {
          // Factors apply to linear colour, before encoding; a product above 1 ends as 255 in
          // srgbByte.
          const float f = shade[static_cast<size_t>(i) * n + j];
          row[j].r *= f;
          row[j].g *= f;
          row[j].b *= f;
        }
      for (int j = 0; j < n; ++j) {
        uint8_t* p = &pixels[(static_cast<size_t>(i) * n + j) * 3];
        p[0] = srgbByte(row[j].r);
        p[1] = srgbByte(row[j].g);
        p[2] = srgbByte(row[j].b);
      }
    }
  }
  return pixels;
}

MaterialSample shadeMaterial(Texmap* map, float u, float v) {
  BakeSC sc(0, Point3(u, v, 0.0f), Point3(1.0f / 1024.0f, 1.0f / 1024.0f, 0.0f));
  const AColor c = map->EvalColor(sc);
  // Mono is a separate evaluation in the same context, not an average of r, g and b.
  return {c.r, c.g, c.b, map->EvalMono(sc)};
}

}  // namespace geolume
