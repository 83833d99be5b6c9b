// The export's tangent-space normal map of its height field, in the encoding io/normal_map.h
// gives every normal map of the system.
#pragma once

#include <cstdint>

#include "io/normal_map.h"
#include "tools/height_field.h"

namespace tools {

using geolume::io::normalPixel;

// Fills g x g x 3 bytes, output row 0 the field's maximum-Y row; texel is the sample spacing in
// scene units.
inline void fillNormalMap(const HeightField& field, float texel, uint8_t* bgr) {
  geolume::io::fillNormalMap(field.height.data(), field.g, texel, bgr);
}

}  // namespace tools
