// Shapes: objects of one or more spline curves. A curve is a list of knots joined by cubic
// Bezier segments; a corner knot has no handles of its own, its side of a segment is straight,
// so a curve of corner knots is a polyline traversed at constant speed along each segment.
#pragma once

#include <utility>
#include <vector>

#include "host/api.h"
#include "host/class_id.h"
#include "host/geom.h"
#include "host/object.h"

enum class KnotType {
  kCorner,  // handles lie on the straight line to the neighbouring knot (one third of the way)
  kBezier   // explicit in and out handles
};

struct SplineKnot {
  KnotType type = KnotType::kCorner;
  Point3 p;    // the knot, in the shape's object space
  Point3 in;   // handle towards the previous knot (kBezier only)
  Point3 out;  // handle towards the next knot (kBezier only)

  static SplineKnot corner(const Point3& p) { return {KnotType::kCorner, p, p, p}; }
  static SplineKnot bezier(const Point3& p, const Point3& in, const Point3& out) {
    return {KnotType::kBezier, p, in, out};
  }
};

class GEOLUME_HOST_API Spline3D {
 public:
  Spline3D() = default;
  explicit Spline3D(std::vector<SplineKnot> knots, bool closed = false)
      : knots_(std::move(knots)), closed_(closed) {}

  int KnotCount() const { return static_cast<int>(knots_.size()); }
  const SplineKnot& GetKnot(int i) const { return knots_[i]; }
  void AddKnot(const SplineKnot& k) { knots_.push_back(k); }
  bool Closed() const { return closed_; }
  void SetClosed(bool closed) { closed_ = closed; }

  // Segments between knots: n - 1 when open, n when closed (the last joins back to knot 0);
  // 0 for fewer than two knots.
  int Segments() const;

  // Point of segment seg (0 .. Segments() - 1) at u in 0..1.
  Point3 InterpBezier3D(int seg, float u) const;

  // Point at parameter t in 0..1 over the whole curve with the simple parameterisation: every
  // segment takes an equal share of t whatever its length. t is clamped to 0..1; a curve of one
  // knot gives that knot, a curve without knots the origin.
  Point3 InterpCurve3D(float t) const;

 private:
  std::vector<SplineKnot> knots_;
  bool closed_ = false;
};

// A polyline through points (corner knots).
GEOLUME_HOST_API Spline3D makePolyline(const std::vector<Point3>& points, bool closed = false);

// Base of every shape: the host reads its curves by index and parameter.
class GEOLUME_HOST_API ShapeObject : public Object {
 public:
  SClass_ID SuperClassID() override { return kShapeClassId; }
  virtual int NumberOfCurves(TimeValue t) = 0;
  // Point of curve at param in 0..1 (simple parameterisation), in the shape's object space.
  virtual Point3 InterpCurve3D(TimeValue t, int curve, float param) = 0;
};

constexpr Class_ID kSplineShapeClassId(0x2d1f7a01, 0x00000000);

// The host's editable spline shape: curves held as data, saved with the scene.
class GEOLUME_HOST_API SplineShape : public ShapeObject {
 public:
  Class_ID ClassID() override { return kSplineShapeClassId; }
  std::string GetClassName() override { return "SplineShape"; }

  int NumberOfCurves(TimeValue t) override;
  // The origin for a curve index out of range.
  Point3 InterpCurve3D(TimeValue t, int curve, float param) override;

  const std::vector<Spline3D>& curves() const { return curves_; }
  // Replace the curves and tell the dependents the shape changed.
  void setCurves(std::vector<Spline3D> curves);
  void addCurve(Spline3D curve);

  ReferenceTarget* Clone(RemapDir& remap) override;
  // One chunk per curve: closed flag, knot count, then per knot its type and p, in, out.
  IOResult Save(ISave* isave) override;
  // A damaged curve chunk fails the load.
  IOResult Load(ILoad* iload) override;

 private:
  std::vector<Spline3D> curves_;
};
