// The painted layers as the queries read them: R x R texels of 8 bytes, one weight 0..255 per
// painted layer, sampled bilinearly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The terrain's painted layers: resolution x resolution texels of 8 bytes, one per layer.
// texels is null when the terrain has no paint.
struct PaintLayers {
  const uint8_t* texels = nullptr;
  int resolution = 0;
};

// A terrain's paint array as queries read it; none when it is empty or does not hold R·R·8 bytes.
PaintLayers paintLayersOf(const std::vector<uint8_t>& texels, int resolution);

// Bilinear weight 0..1 of painted layer (0..7) at (u, v); 0 without paint.
inline float paintWeight(const PaintLayers& paint, int layer, float u, float v) {
  if (paint.texels == nullptr || paint.resolution <= 0) return 0.0f;
  const int r = paint.resolution;
  // NaN counts as 0, so a texel index is always inside the layers.
  const float cu = u >= 0.0f ? (u <= 1.0f ? u : 1.0f) : 0.0f;
  const float cv = v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
  const float tx = cu * static_cast<float>(r - 1);
  const float ty = cv * static_cast<float>(r - 1);
  const int x0 = static_cast<int>(tx);
  const int y0 = static_cast<int>(ty);
  const int x1 = x0 + 1 < r ? x0 + 1 : x0;
  const int y1 = y0 + 1 < r ? y0 + 1 : y0;
  const float fx = tx - static_cast<float>(x0);
  const float fy = ty - static_cast<float>(y0);
  const uint8_t* row0 = paint.texels + static_cast<size_t>(y0) * r * 8 + layer;
  const uint8_t* row1 = paint.texels + static_cast<size_t>(y1) * r * 8 + layer;
  const float a00 = row0[x0 * 8], a10 = row0[x1 * 8];
  const float a01 = row1[x0 * 8], a11 = row1[x1 * 8];
  const float a = a00 + (a10 - a00) * fx;
  const float b = a01 + (a11 - a01) * fx;
  return (a + (b - a) * fy) / 255.0f;
}
