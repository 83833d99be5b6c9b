// The status line of the terrain's Tools rollout: grid, cell size, solve device and time, and
// whether a river was carved and a render-time grid built.
#pragma once

#include <string>

class TerrainObject;

// "%d x %d viewport grid (%.2f units per cell) solved on %s in %.1f ms." followed by the river
// and render texts (each starting with two spaces, or empty).
std::string terrainStatusText(const TerrainObject& t);
