// The camera grid of the render-time mesh: B x B vertices whose columns and rows are spaced by
// cameraSpacing around the camera's foot point (or uniformly without a camera), with heights
// sampled bicubically from the render-detail solve and, when close-up detail is on, the close-up
// relief added along the surface normal. The vertical part goes into the height; the horizontal
// part is kept as per-vertex offsets, except on the border, whose vertices stay on the terrain's
// edge so neighbouring edges and the cap still meet.
#pragma once

#include <cstdint>
#include <vector>

class TerrainObject;

// Which grid to build.
struct CameraGridChoice {
  int count = 0;         // B, vertices per side (at least 2)
  bool camera = false;   // spaced around the camera, else uniform
  float size = 1000.0f;  // terrain side, scene units
  float focusX = 0.0f;   // camera position clamped to the terrain, local units
  float focusY = 0.0f;
  float scale = 1000.0f;  // h: the camera's distance to the ground (the size without a camera)
};

// The cached grid (the terrain keeps one).
struct CameraGrid {
  std::vector<float> fineXs;       // B column x positions, local units
  std::vector<float> fineYs;       // B row y positions, local units
  std::vector<float> fineHeights;  // B x B surface heights, scene units, index k + i B
  std::vector<float> fineOffsets;  // 2 B^2 x and y offsets of the relief, or empty
  uint64_t fineKey = 0;
};

// Fills grid's positions, heights and offsets for choice from terrain's render-detail result
// (which must hold a solve) and its close-up settings. Rows are shared among OpenMP threads
// dynamically, 8 at a time, since close-up detail makes their cost vary. Leaves fineKey alone.
void buildCameraGrid(const TerrainObject& terrain, const CameraGridChoice& choice,
                     CameraGrid& grid);
