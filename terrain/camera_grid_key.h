// The cache key of the camera grid: FNV-1a style over 32-bit words, started from the render
// solve's key. It changes when the grid size or mode changes, when the clamped camera position
// moves to another step of h / 50, when the camera distance moves to another step of ln(h) 20
// (about 5 % apart), and when the close-up settings, the material's layer weights at 16 probe
// points or (with a displacement map) the close-up height at 16 probe points change.
#pragma once

#include <cstdint>

#include "terrain/camera_grid.h"

class TerrainObject;

// Reads terrain's renderKey, close-up settings and close-up queries (main thread, after the
// detail map and the displacement map were updated).
uint64_t cameraGridKey(const TerrainObject& terrain, const CameraGridChoice& choice);
