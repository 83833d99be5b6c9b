// Orthographic viewports. Screen pixel (x, y) sits at view-space ((x - cx)·s, (cy - y)·s, 0) with
// (cx, cy) the window's centre in pixels and s the pixel size; the ray leaves that point along
// the view's -Z.
#include "host/viewport.h"

#include <algorithm>

ViewExp::ViewExp(int width, int height, const Matrix3& viewToWorld, float unitsPerPixel)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      viewToWorld_(viewToWorld),
      worldToView_(Inverse(viewToWorld)),
      unitsPerPixel_(unitsPerPixel > 0.0f ? unitsPerPixel : 1.0f) {}

Ray ViewExp::MapScreenToWorldRay(IPoint2 p) const {
  const float cx = float(width_ - 1) * 0.5f, cy = float(height_ - 1) * 0.5f;
  const Point3 onPlane((float(p.x) - cx) * unitsPerPixel_, (cy - float(p.y)) * unitsPerPixel_,
                       0.0f);
  Ray ray;
  ray.p = viewToWorld_.PointTransform(onPlane);
  ray.dir = Normalize(viewToWorld_.VectorTransform(Point3(0.0f, 0.0f, -1.0f)));
  return ray;
}

Point2 ViewExp::MapWorldToScreen(const Point3& world) const {
  const Point3 v = worldToView_.PointTransform(world);
  const float cx = float(width_ - 1) * 0.5f, cy = float(height_ - 1) * 0.5f;
  return {v.x / unitsPerPixel_ + cx, cy - v.y / unitsPerPixel_};
}

ViewWindow Viewports::open(int width, int height, const Matrix3& viewToWorld, float unitsPerPixel) {
  const ViewWindow window = next_++;
  open_.push_back({window, std::make_unique<ViewExp>(width, height, viewToWorld, unitsPerPixel)});
  return window;
}

void Viewports::close(ViewWindow window) {
  std::erase_if(open_, [window](const Entry& e) { return e.window == window; });
}

void Viewports::closeAll() {
  open_.clear();
}

ViewExp* Viewports::GetViewExp(ViewWindow window) {
  for (Entry& e : open_)
    if (e.window == window) return e.view.get();
  return nullptr;
}
