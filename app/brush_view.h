// The viewport geolume drives the brush through: a top view of the terrain, looking down its
// local -Z, with one pixel per 1/4096 of the terrain's side, so that pixel (i, j) lies over the
// terrain coordinates (u, v) = (i / 4096, 1 - j / 4096). Opening it shows the terrain (the host
// builds its mesh), which also publishes the terrain's current size.
#pragma once

#include "app/terrain_session.h"
#include "host/geom.h"
#include "host/matrix3.h"
#include "host/viewport.h"

namespace geolume {

// Pixels per terrain side, edge to edge (the window is one more wide and high).
constexpr int kBrushViewSpan = 4096;

class BrushView {
 public:
  // Throws CommandError when the terrain has no size or mesh to frame.
  explicit BrushView(const TerrainSession& session);
  ~BrushView();
  BrushView(const BrushView&) = delete;
  BrushView& operator=(const BrushView&) = delete;

  ViewWindow window() const { return window_; }
  // The screen point over terrain coordinates (u, v), to the nearest pixel (points off the
  // terrain lie outside the window, where the captured mouse still reports them).
  IPoint2 screenPoint(float u, float v) const;

 private:
  ViewWindow window_ = 0;
  float size_ = 0.0f;
  Matrix3 objectTM_;
};

// Builds the terrain's mesh as a viewport showing it would, so the plug-in publishes its size;
// throws CommandError when the object is not a procedural mesh object.
void showTerrain(const TerrainSession& session);

}  // namespace geolume
