// One paint stamp as a script makes it: the tools interface's paint function on the terrain,
// after a viewport has shown it. The undo step it makes is the host's ("Terrain brush").
#pragma once

#include "app/terrain_session.h"

namespace geolume {

// layer 0 erases, 1 .. 8 paint; (u, v) terrain coordinates; radius in scene units and strength
// within the terrain's brush ranges (app/brush_values.h checks them). Throws CommandError when
// the plug-in refuses the stamp.
void paintStamp(const TerrainSession& session, int layer, float u, float v, float radius,
                float strength);

}  // namespace geolume
