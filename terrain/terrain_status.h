// The status line of the terrain's Tools rollout: grid, cell size, solve device and time, and
// whether a river was carved and a render-time grid built. The line is kept here while the Tools
// rollout is open for the edited terrain.
#pragma once

#include <cstdio>
#include <string>

#include "terrain/terrain_object.h"

// "%d x %d viewport grid (%.2f units per cell) solved on %s in %.1f ms." followed by the river
// and render texts (each starting with two spaces, or empty). Inline: it reads only published
// fields, so hosts that load the plug-in as a module format the same line.
inline std::string terrainStatusText(const TerrainObject& t) {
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
                "%d x %d viewport grid (%.2f units per cell) solved on %.127s in %.1f ms.%s%s%s", n,
                n, units, device, t.viewResult.solveMs, river, render, "");
  return line;
}

// The terrain whose rollouts are open in the command panel, or null.
TerrainObject* editedTerrain();
void setEditedTerrain(TerrainObject* terrain);
// Clears editedTerrain when it is terrain (a dying terrain calls this).
void forgetEditedTerrain(TerrainObject* terrain);

// Whether the Tools rollout is open, and the text its status line shows.
bool toolsRolloutOpen();
void setToolsRolloutOpen(bool open);
const std::string& toolsStatusLine();

// Rewrites the status line from editedTerrain; nothing happens unless the Tools rollout is open
// and a terrain is being edited.
void refreshStatus();
