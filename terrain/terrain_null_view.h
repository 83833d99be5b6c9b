// TerrainNullView: the view the terrain hands its own GetRenderMesh when no viewport or camera is
// involved (a render-time conversion to a triangle object): 1920 x 1080, identity world-to-view
// (so no camera is taken from it), perspective, field of view 1, pixel size 1, render meshes may
// be displaced. Its screen projection returns a point's x and y unchanged.
#pragma once

#include "host/view.h"

class TerrainNullView : public View {
 public:
  TerrainNullView() {
    screenW = 1920;
    screenH = 1080;
    projType = kProjPerspective;
    fov = 1.0f;
    pixelSize = 1.0f;
    flags = kViewRenderMeshDisplaced;
  }
  Point2 ViewToScreen(const Point3& p) const override { return {p.x, p.y}; }
};
