// Pinhole and parallel projection of view-space points, and the look-at frame of a camera
// (right = forward x up, up = right x forward, +Z of the frame pointing back from the target).
#include "host/view.h"

#include <cmath>

Point2 View::ViewToScreen(const Point3& p) const {
  const float cx = 0.5f * float(screenW), cy = 0.5f * float(screenH);
  if (projType == kProjParallel) {
    const float s = pixelSize > 0.0f ? pixelSize : 1.0f;
    return {cx + p.x / s, cy - p.y / s};
  }
  const float depth = -p.z;
  if (!(depth > 0.0f)) return {cx, cy};
  const float focal = cx / std::tan(0.5f * fov);
  return {cx + focal * p.x / depth, cy - focal * p.y / depth};
}

Matrix3 lookAtTransform(const Point3& eye, const Point3& target) {
  const Point3 forward = Normalize(target - eye);
  Point3 right = CrossProd(forward, Point3(0.0f, 0.0f, 1.0f));
  if (Length(right) < 1e-6f) right = CrossProd(forward, Point3(0.0f, 1.0f, 0.0f));
  right = Normalize(right);
  const Point3 up = CrossProd(right, forward);
  return Matrix3(right, up, -forward, eye);
}
