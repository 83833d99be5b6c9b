// Formats the terrain status line from the published fields of the viewport solve.
#include "terrain/terrain_status.h"

#include <cstdio>

#include "terrain/terrain_object.h"

namespace {

TerrainObject* gEdited = nullptr;
bool gToolsOpen = false;
std::string gStatusLine;

}  // namespace

std::string terrainStatusText(const TerrainObject& t) {
  const int n = t.viewResult.resolution;
  char render[161] = "";
  if (t.lastRenderGrid != 0)
    std::snprintf(render, sizeof render, "  Last render grid %d x %d (%.0f ms).", t.lastRenderGrid,
                  t.lastRenderGrid, t.lastRenderMs);
  const char* river = t.riverSampleCount != 0 ? "  River carved." : "";
  const char* device = t.viewResult.device[0] != '\0' ? t.viewResult.device : "-";
  const double units = n >= 2 ? double(t.size) / double(n - 1) : 0.0;
  char line[512];
  std::snprintf(line, sizeof line,
                "%d x %d viewport grid (%.2f units per cell) solved on %.127s in %.1f ms.%s%s%s", n,
                n, units, device, t.viewResult.solveMs, river, render, "");
  return line;
}

TerrainObject* editedTerrain() {
  return gEdited;
}
void setEditedTerrain(TerrainObject* terrain) {
  gEdited = terrain;
}
void forgetEditedTerrain(TerrainObject* terrain) {
  if (gEdited == terrain) gEdited = nullptr;
}

bool toolsRolloutOpen() {
  return gToolsOpen;
}
void setToolsRolloutOpen(bool open) {
  gToolsOpen = open;
}
const std::string& toolsStatusLine() {
  return gStatusLine;
}

void refreshStatus() {
  if (!gToolsOpen || !gEdited) return;
  gStatusLine = terrainStatusText(*gEdited);
}
