// The status line of the terrain's Tools rollout: grid, cell size, solve device and time, and
// whether a river was carved and a render-time grid built. The line is kept here while the Tools
// rollout is open for the edited terrain.
#pragma once

#include <string>

class TerrainObject;

// "%d x %d viewport grid (%.2f units per cell) solved on %s in %.1f ms." followed by the river
// and render texts (each starting with two spaces, or empty).
std::string terrainStatusText(const TerrainObject& terrain);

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
