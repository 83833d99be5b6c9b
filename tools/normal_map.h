// The export's tangent-space normal map: central differences of the height field, +Z up, red
// towards +X and green towards +Y, stored as 8-bit blue, green, red for the PNG writer.
#pragma once

#include <cmath>
#include <cstdint>

#include "io/colour_encoding.h"
#include "tools/height_field.h"

namespace tools {

// The pixel of slopes dx and dy (height change per scene unit along +X and +Y): blue, green, red.
inline void normalPixel(float dx, float dy, uint8_t bgr[3]) {
  const float t = std::sqrt(dx * dx + dy * dy + 1.0f);
  bgr[0] = geolume::io::unitToByte(0.5f + 0.5f / t);
  bgr[1] = geolume::io::unitToByte(0.5f - 0.5f * dy / t);
  bgr[2] = geolume::io::unitToByte(0.5f - 0.5f * dx / t);
}

// Fills g x g x 3 bytes, output row 0 the field's maximum-Y row; texel is the sample spacing in
// scene units. Rows are split statically among threads.
void fillNormalMap(const HeightField& field, float texel, uint8_t* bgr);

}  // namespace tools
