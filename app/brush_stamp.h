// The brush stamps and strokes as a script or an artist makes them: a paint stamp through the
// tools interface's paint function, and the viewport brush driven by the mouse (the brush
// parameters set on the terrain's block, the brush switched on, mouse events in a viewport over
// the terrain) for sculpt stamps and strokes. Each makes the host's undo step ("Terrain brush")
// when it touches the terrain.
#pragma once

#include <functional>
#include <string>

#include "app/brush_view.h"
#include "app/terrain_session.h"
#include "host/mouse_input.h"

namespace geolume {

// layer 0 erases, 1 .. 8 paint; (u, v) terrain coordinates; radius in scene units and strength
// within the terrain's brush ranges (app/brush_values.h checks them). Throws CommandError when
// the plug-in refuses the stamp.
void paintStamp(const TerrainSession& session, int layer, float u, float v, float radius,
                float strength);

// brushMode and brushLayer of a sculpt MODE name or, with layers, a paint LAYER (0 erases, 1..8
// paint).
struct BrushModeChoice {
  int mode = 0;
  int layer = -1;  // the brush layer index, -1 to leave brushLayer as it is
  std::string text;
};

// text as a sculpt mode raise, lower, smooth or flatten (or a paint layer when layers). Throws
// InputError "<arg> '<text>' must be raise, lower, smooth or flatten ...".
BrushModeChoice parseBrushMode(const std::string& text, bool layers, const char* arg);

// Drives the brush through the host: the block's brush settings, the brush switch, then the
// mouse events that events sends to the viewport. Throws CommandError when the terrain or the
// plug-in refuses one of them.
void brushWithMouse(const TerrainSession& session, const BrushModeChoice& choice, float radius,
                    float strength,
                    const std::function<void(ViewportMouse&, const BrushView&)>& events);

// One sculpt stamp at terrain coordinates (u, v). Returns false when the brush missed the
// terrain there (nothing was sculpted).
bool sculptStamp(const TerrainSession& session, const BrushModeChoice& choice, float u, float v,
                 float radius, float strength);

}  // namespace geolume
