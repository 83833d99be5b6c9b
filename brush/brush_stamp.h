// One scripted dab at normalised terrain coordinates, recorded as one undo step "Terrain brush":
// the tools interface's paint function stamps through it. Main thread only.
#pragma once

class TerrainObject;

namespace brush {

// The undo step's name for strokes and stamps.
inline constexpr const char* kBrushUndoName = "Terrain brush";

// A dab of mode (0..5) and layer (0..7) at (u, v) with radius (scene units) and strength, the
// hardness and edge noise read from the terrain's parameters at time 0; Flatten pulls towards the
// ground height at (u, v).
void brushStamp(TerrainObject& terrain, int mode, int layer, float u, float v, float radius,
                float strength);

}  // namespace brush
