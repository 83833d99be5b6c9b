// A viewport's graphics window. It draws nothing here (no screen); what it does is hit testing:
// with picking on and a hit region set, each primitive sent to it is projected through the
// viewport and tested against the region, and a hit is remembered until the hit code is cleared.
// Objects hit-test themselves through it.
#pragma once

#include <cstdint>

#include "host/api.h"
#include "host/geom.h"
#include "host/matrix3.h"

// Hit region types; only a picked point with a margin is offered.
constexpr int kHitRegionPoint = 1;

struct HitRegion {
  int type = kHitRegionPoint;
  bool crossing = true;  // a primitive hits when it passes through the region (not only inside)
  int epsilon = 0;       // margin in pixels around the point
  IPoint2 pt;
};

// A region of the given type around p with a margin of epsi pixels.
GEOLUME_HOST_API void MakeHitRegion(HitRegion& hr, int type, bool crossing, int epsi,
                                    const IPoint2& p);

// Render limit bits of a graphics window.
constexpr uint32_t kRndPicking = 1u << 0;
constexpr uint32_t kRndLighting = 1u << 1;
constexpr uint32_t kRndWireframe = 1u << 2;

class ViewExp;

class GEOLUME_HOST_API GraphicsWindow {
 public:
  explicit GraphicsWindow(const ViewExp& owner) : owner_(owner) {}

  uint32_t getRndLimits() const { return limits_; }
  void setRndLimits(uint32_t limits) { limits_ = limits; }
  void setHitRegion(const HitRegion* hr);
  void clearHitCode() { hit_ = false; }
  bool checkHitCode() const { return hit_; }
  // Object-to-world transform of the primitives that follow.
  void setTransform(const Matrix3& tm) { tm_ = tm; }

  // Screen position (fractional pixels) of an object-space point through the transform and the
  // viewport.
  Point2 transPoint(const Point3& p) const;
  // A polyline through count object-space points (closed: back to the first). While picking, a
  // segment within the region's margin of its point is a hit.
  void polyline(int count, const Point3* pts, bool closed = false);
  // A filled triangle: while picking, a hit when the point lies inside it on the screen or within
  // the margin of an edge.
  void triangle(const Point3 pts[3]);

 private:
  const ViewExp& owner_;
  uint32_t limits_ = kRndLighting;
  Matrix3 tm_;
  HitRegion region_;
  bool hasRegion_ = false;
  bool hit_ = false;
};
