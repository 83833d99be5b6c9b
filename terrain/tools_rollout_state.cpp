// The Tools rollout state behind the status line: the edited terrain and the line it shows.
#include "terrain/tools_rollout_state.h"

#include "terrain/status_line.h"
#include "terrain/terrain_object.h"

namespace {

TerrainObject* gEdited = nullptr;
TerrainObject* gBrushTarget = nullptr;
bool gToolsOpen = false;
std::string gStatusLine;

}  // namespace

TerrainObject* editedTerrain() {
  return gEdited;
}
void setEditedTerrain(TerrainObject* terrain) {
  gEdited = terrain;
}
void forgetEditedTerrain(TerrainObject* terrain) {
  if (gEdited == terrain) gEdited = nullptr;
}

TerrainObject* brushTarget() {
  return gBrushTarget;
}
void setBrushTarget(TerrainObject* terrain) {
  gBrushTarget = terrain;
}
void forgetBrushTarget(TerrainObject* terrain) {
  if (gBrushTarget == terrain) gBrushTarget = nullptr;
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
