// The status line from the terrain's published fields.
#include "terrain/status_line.h"

#include <cstdio>

#include "terrain/terrain_object.h"

std::string terrainStatusText(const TerrainObject& t) {
  const int n = t.viewResult.resolution;
  if (n == 0 && t.viewSolveCount > 0) {
    // The last solve ran out of memory: say so instead of showing an empty grid.
    char line[128];
    std::snprintf(line, sizeof line, "%d x %d viewport grid could not be allocated.",
                  t.lastSettings.resolution, t.lastSettings.resolution);
    return line;
  }
  char render[161] = "";
  if (t.lastRenderGrid != 0)
    std::snprintf(render, sizeof render, "  Last render grid %d x %d (%.0f ms).", t.lastRenderGrid,
                  t.lastRenderGrid, t.lastRenderMs);
  const char* river = t.riverSampleCount != 0 ? "  River carved." : "";
  const char* device = t.viewResult.device[0] != '\0' ? t.viewResult.device : "-";
  const double units = n >= 2 ? double(t.size) / double(n - 1) : 0.0;
  char line[512];
  std::snprintf(line, sizeof line,
                "%d x %d viewport grid (%.2f units per cell) solved on %.127s in %.1f ms.%s%s", n,
                n, units, device, t.viewResult.solveMs, river, render);
  return line;
}
