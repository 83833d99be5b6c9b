// The view a render mesh is made for: the renderer's camera (world-to-view transform, projection,
// field of view), its output size in pixels and flags. View space looks along -Z with +X to the
// right and +Y up; screen positions are pixels from the top-left corner, y down.
#pragma once

#include <cstdint>

#include "host/api.h"
#include "host/geom.h"
#include "host/matrix3.h"

constexpr int kProjPerspective = 0;
constexpr int kProjParallel = 1;

// View flag: render meshes made for this view may be displaced.
constexpr uint32_t kViewRenderMeshDisplaced = 1;

class GEOLUME_HOST_API View {
 public:
  virtual ~View() = default;

  // The screen position of a point in view space. Perspective: the focal length spans half the
  // screen width over tan(fov / 2); points at or behind the eye land at the screen centre.
  // Parallel: pixelSize scene units per pixel.
  virtual Point2 ViewToScreen(const Point3& p) const;

  int screenW = 640;
  int screenH = 480;
  Matrix3 worldToView;  // identity: no camera
  int projType = kProjPerspective;
  float fov = 0.7853982f;  // horizontal field of view, radians
  float pixelSize = 1.0f;
  uint32_t flags = 0;
};

// The camera-to-world transform of a camera at eye looking at target with world +Z up (world +Y
// up when it looks straight up or down). Its inverse is the camera's world-to-view transform.
GEOLUME_HOST_API Matrix3 lookAtTransform(const Point3& eye, const Point3& target);
