// One brush dab on a terrain: the four sculpt modes edit the 1024 x 1024 sculpt grid, the two
// paint modes the painted layers. Who may call: the brush mouse, the scripted stamp and tests,
// on the main thread.
#pragma once

#include "host/geom.h"

class TerrainObject;

namespace brush {

// The brush modes, as the brushMode parameter numbers them.
enum DabMode : int {
  kRaise = 0,
  kLower = 1,
  kSmooth = 2,
  kFlatten = 3,
  kPaintLayer = 4,
  kErasePaint = 5
};

inline bool isSculptMode(int mode) {
  return mode >= kRaise && mode <= kFlatten;
}
inline bool isPaintMode(int mode) {
  return mode == kPaintLayer || mode == kErasePaint;
}

// One dab centred at p (terrain local space, scene units) of radius (scene units) and strength
// (0..1) with falloff hardness and edge noise (0..1). Flatten pulls towards flattenHeight (scene
// units); layer (0..7) is the painted layer of "Paint layer". Paint dabs save the tiles they touch
// first while tile recording is on. The terrain's cached mesh is invalidated and its dependents
// told; a dab wholly off the terrain changes nothing.
void applyDab(TerrainObject& terrain, const Point3& p, float flattenHeight, int mode, int layer,
              float radius, float strength, float hardness, float noise);

}  // namespace brush
