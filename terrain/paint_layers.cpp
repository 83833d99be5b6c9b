// A terrain's paint array as the queries read it.
#include "terrain/paint_layers.h"

PaintLayers paintLayersOf(const std::vector<uint8_t>& texels, int resolution) {
  if (resolution <= 0 || texels.size() != static_cast<size_t>(resolution) * resolution * 8)
    return {};
  return {texels.data(), resolution};
}
