// Point hit tests on the screen: a segment hits when its projected distance to the picked point
// is within the margin; a triangle also when the point lies inside it (same side of all three
// edges).
#include "host/graphics_window.h"

#include <algorithm>
#include <cmath>

#include "host/viewport.h"

namespace {

float distanceToSegment(const Point2& p, const Point2& a, const Point2& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  float t = len2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

float edgeSide(const Point2& a, const Point2& b, const Point2& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

void MakeHitRegion(HitRegion& hr, int type, bool crossing, int epsi, const IPoint2& p) {
  hr.type = type;
  hr.crossing = crossing;
  hr.epsilon = epsi;
  hr.pt = p;
}

void GraphicsWindow::setHitRegion(const HitRegion* hr) {
  hasRegion_ = hr != nullptr;
  if (hr) region_ = *hr;
}

Point2 GraphicsWindow::transPoint(const Point3& p) const {
  return owner_.MapWorldToScreen(p * tm_);
}

void GraphicsWindow::polyline(int count, const Point3* pts, bool closed) {
  if (!(limits_ & kRndPicking) || !hasRegion_ || count < 1) return;
  const Point2 at{float(region_.pt.x), float(region_.pt.y)};
  const float margin = float(region_.epsilon);
  if (count == 1) {
    const Point2 s = transPoint(pts[0]);
    if (distanceToSegment(at, s, s) <= margin) hit_ = true;
    return;
  }
  const int segments = closed ? count : count - 1;
  for (int k = 0; k < segments && !hit_; ++k)
    if (distanceToSegment(at, transPoint(pts[k]), transPoint(pts[(k + 1) % count])) <= margin)
      hit_ = true;
}

void GraphicsWindow::triangle(const Point3 pts[3]) {
  if (!(limits_ & kRndPicking) || !hasRegion_) return;
  const Point2 s[3] = {transPoint(pts[0]), transPoint(pts[1]), transPoint(pts[2])};
  const Point2 at{float(region_.pt.x), float(region_.pt.y)};
  const float d0 = edgeSide(s[0], s[1], at), d1 = edgeSide(s[1], s[2], at),
              d2 = edgeSide(s[2], s[0], at);
  // A triangle seen edge-on has no inside; only its edges can be hit.
  const bool flat = edgeSide(s[0], s[1], s[2]) == 0.0f;
  const bool inside = !flat && ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0));
  const float margin = float(region_.epsilon);
  if (inside || distanceToSegment(at, s[0], s[1]) <= margin ||
      distanceToSegment(at, s[1], s[2]) <= margin || distanceToSegment(at, s[2], s[0]) <= margin)
    hit_ = true;
}
