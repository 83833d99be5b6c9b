// The masks of a world built as tiles: the mask grids of one square window of the world's fine
// grid, equal at every sample far enough inside the window to what the whole grid gives. The
// box blurs keep their running sums in fixed point (integers), so a mean does not depend on
// where the window starts; the values that need the whole world (largest water, change and flow,
// the cavity scale, the height range) come in from one reduce over the tiles.
#pragma once

#include <cstdint>
#include <vector>

#include "host/geom.h"
#include "solver/refine.h"
#include "terrain/mask_queries.h"

namespace world {

// Fixed-point scale of the blur sums and of the cavity total: 2^24 steps per cell unit.
constexpr int kFixedBits = 24;

// The refined fields of a window (side x side, index x + y·side, fine cell units).
struct WindowFields {
  FineWindow window;
  const float* height = nullptr;
  const float* waterSum = nullptr;
  const float* heightChange = nullptr;
  const float* riverMask = nullptr;
  const float* dropFlow = nullptr;
};

// What one tile adds to the reduce over its own samples.
struct Partial {
  float lowest = 0.0f, highest = 0.0f;  // fine heights, cell units
  float waterMax = 0.0f;                // largest waterSum, at least 0
  float changeMax = 0.0f;               // largest |heightChange|
  float flowMax = 0.0f;                 // largest dropFlow, at least 0
  unsigned __int128 cavityFixed = 0;    // sum of |blurred - height|, 2^-kFixedBits cell units
};

// The world-wide values every tile's masks read.
struct Normalisers {
  float waterMax = 0.0f, changeMax = 0.0f, flowMax = 0.0f;
  double cavitySum = 0.0;                 // cell units, over every world sample
  float lowestZ = 0.0f, highestZ = 1.0f;  // fine heights, scene units
};

// How far each step of the masks reads, in samples: the cavity's two blurs (2r) and the talus
// blur of the slopes (3r + 1).
inline int cavityReach(int worldN) {
  return 2 * maskBlurRadius(worldN);
}
inline int talusReach(int worldN) {
  return 3 * maskBlurRadius(worldN) + 1;
}

// Box blur of radius r over the window (along rows, then columns), each mean taken over the
// cells inside the window. Sums are exact integers of the values in steps of 2^-kFixedBits.
void fixedBoxBlur(const float* src, float* dst, int side, int r);

// The partial of the samples a tile owns: window-local columns ownX0 .. ownX1 - 1 and rows
// ownY0 .. ownY1 - 1. Extremes are over all of them; the cavity sum leaves out the last column
// and row where the world goes on (the next tile's first), so the tiles' sums add up to the
// world's.
Partial partialOf(const WindowFields& f, int ownX0, int ownY0, int ownX1, int ownY1);

// The six mask grids of the window (side x side each).
struct MaskWindow {
  std::vector<float> wetness, deposition, flow, cavity, ridges, talus;
};
void deriveMasks(const WindowFields& f, const Normalisers& n, MaskWindow& out);

// The mask sample of window cell (x, y) on a world of side size (scene units), as sampleMasks
// reads a grid point: slopes from central differences, neighbours clamped to the world.
MaskSample sampleAt(const WindowFields& f, const MaskWindow& m, const Normalisers& n, float size,
                    int x, int y);

// The unit grid normal at window cell (x, y), as gridNormal gives it at a grid point.
Point3 normalAt(const WindowFields& f, int x, int y);

}  // namespace world
