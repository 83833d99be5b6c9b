// Colour values as files store them: the 8-bit rule integer part of clamp01(x)·255 + 0.5, and the
// sRGB transfer function (IEC 61966-2-1) for formats whose readers take bytes as display colours.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace geolume::io {

inline double clamp01(double x) {
  return std::min(std::max(x, 0.0), 1.0);
}

// A 0..1 value as a byte (values outside 0..1 clamp; NaN gives 0).
inline uint8_t unitToByte(double x) {
  return static_cast<uint8_t>(std::isnan(x) ? 0.0 : clamp01(x) * 255.0 + 0.5);
}

// A 0..1 value as a 16-bit word, in float arithmetic: clamp01(x)·65535 + 0.5, truncated (NaN
// gives 0).
inline uint16_t unitToWord(float x) {
  const float c = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
  // The rounding is the encoding's own (written files depend on it), not lround's.
  // NOLINTNEXTLINE(bugprone-incorrect-roundings)
  return static_cast<uint16_t>(c * 65535.0f + 0.5f);
}

// A linear 0..1 colour component sRGB-encoded, clamped to 0..1 first.
inline double linearToSrgb(double linear) {
  const double c = clamp01(linear);
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

}  // namespace geolume::io
