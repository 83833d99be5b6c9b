// Tangent-space normal maps of a height field: central differences, +Z up, red towards +X and
// green towards +Y, stored as 8-bit blue, green, red for the PNG writer. The export's normal map
// and the program's detail normal map share this encoding.
#pragma once

#include <cmath>
#include <cstdint>

#include "io/colour_encoding.h"

namespace geolume::io {

// The pixel of slopes dx and dy (height change per scene unit along +X and +Y): blue, green, red.
inline void normalPixel(float dx, float dy, uint8_t bgr[3]) {
  const float t = std::sqrt(dx * dx + dy * dy + 1.0f);
  bgr[0] = unitToByte(0.5f + 0.5f / t);
  bgr[1] = unitToByte(0.5f - 0.5f * dy / t);
  bgr[2] = unitToByte(0.5f - 0.5f * dx / t);
}

// Fills g x g x 3 bytes from heights (g x g, index column + row·g, row 0 at the minimum-Y edge),
// output row 0 the field's maximum-Y row; texel is the sample spacing in scene units. The
// differences span two samples (one at the clamped edges) over 2 x texel. Rows are split
// statically among threads.
void fillNormalMap(const float* heights, int g, float texel, uint8_t* bgr);

}  // namespace geolume::io
