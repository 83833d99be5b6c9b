// The process-wide record of the last viewport texture drawing.
#include "material/viewport_texture_stats.h"

ViewportTextureStats& lastViewportTexture() {
  static ViewportTextureStats stats;
  return stats;
}
