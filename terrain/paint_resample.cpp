// Paint resampling: for every new texel the source position k·(R - 1)/(R' - 1) (the product in
// integers, the division in floats) is read bilinearly from the 2 x 2 old texels around it.
#include "terrain/paint_resample.h"

#include <algorithm>

#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"

int paintResolutionFor(int paintRes) {
  return 1024 << std::clamp(paintRes, 0, 2);
}

std::vector<uint8_t> resamplePaintTexels(const std::vector<uint8_t>& old, int r, int rNew) {
  std::vector<uint8_t> out(size_t(rNew) * rNew * kPaintBytesPerTexel, 0);
  const float den = float(rNew - 1);
#pragma omp parallel for schedule(static)
  for (int i = 0; i < rNew; ++i) {
    const float sy = float(int64_t(i) * (r - 1)) / den;
    const int y0 = int(sy);
    const int y1 = std::min(y0 + 1, r - 1);
    const float fy = sy - float(y0);
    for (int k = 0; k < rNew; ++k) {
      const float sx = float(int64_t(k) * (r - 1)) / den;
      const int x0 = int(sx);
      const int x1 = std::min(x0 + 1, r - 1);
      const float fx = sx - float(x0);
      const uint8_t* a00 = &old[(size_t(y0) * r + x0) * kPaintBytesPerTexel];
      const uint8_t* a10 = &old[(size_t(y0) * r + x1) * kPaintBytesPerTexel];
      const uint8_t* a01 = &old[(size_t(y1) * r + x0) * kPaintBytesPerTexel];
      const uint8_t* a11 = &old[(size_t(y1) * r + x1) * kPaintBytesPerTexel];
      uint8_t* dst = &out[(size_t(i) * rNew + k) * kPaintBytesPerTexel];
      for (int b = 0; b < kPaintBytesPerTexel; ++b) {
        const float top = float(a10[b]) * fx + float(a00[b]) * (1.0f - fx);
        const float bottom = float(a11[b]) * fx + float(a01[b]) * (1.0f - fx);
        dst[b] = uint8_t(top * (1.0f - fy) + bottom * fy + 0.5f);
      }
    }
  }
  return out;
}

void ensurePaint(TerrainObject& t) {
  const int wanted =
      paintResolutionFor(t.pblock ? t.pblock->GetInt(terrain_param::kPaintRes, 0) : 1);
  const size_t bytes = size_t(wanted) * wanted * kPaintBytesPerTexel;
  if (wanted == t.paintResolution && t.paintTexels.size() == bytes) return;
  const int r = t.paintResolution;
  if (t.paintTexels.empty() || r < 1 ||
      t.paintTexels.size() != size_t(r) * r * kPaintBytesPerTexel) {
    t.paintTexels.assign(bytes, 0);
    t.paintResolution = wanted;
    return;
  }
  t.paintTexels = resamplePaintTexels(t.paintTexels, r, wanted);
  t.paintResolution = wanted;
  t.paintChangedEverywhere(false);
}
