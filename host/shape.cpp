// Cubic Bezier evaluation of spline segments (Bernstein form). A segment whose two sides are
// both corners is evaluated as the straight line itself, so polylines interpolate exactly.
// The spline shape class registers itself with the class directory so scenes bring it back.
#include "host/shape.h"

#include <algorithm>
#include <cmath>

#include "host/chunk_io.h"
#include "host/class_directory.h"

namespace {

Point3 lerp(const Point3& a, const Point3& b, float u) {
  return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u};
}

}  // namespace

int Spline3D::Segments() const {
  const int n = KnotCount();
  // One knot spans nothing, so the closed flag counts only from two knots up. A closed curve of
  // two knots has two segments, there and back.
  if (n < 2) return 0;
  return closed_ ? n : n - 1;
}

Point3 Spline3D::InterpBezier3D(int seg, float u) const {
  const int n = KnotCount();
  const SplineKnot& a = knots_[seg];
  // The modulo matters only for the closing segment: with 4 knots, segment 3 runs from knot 3 back
  // to knot 0. The index seg is not checked here, so callers keep it within 0 .. Segments() - 1.
  const SplineKnot& b = knots_[(seg + 1) % n];
  if (a.type == KnotType::kCorner && b.type == KnotType::kCorner) return lerp(a.p, b.p, u);
  const Point3 c1 = a.type == KnotType::kBezier ? a.out : lerp(a.p, b.p, 1.0f / 3.0f);
  const Point3 c2 = b.type == KnotType::kBezier ? b.in : lerp(b.p, a.p, 1.0f / 3.0f);
  const float v = 1.0f - u;
  // The four weights sum to 1 for every u, so the point is a weighted mean of knots and handles.
  // At u = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
  const float w0 = v * v * v;
  const float w1 = 3.0f * v * v * u;
  const float w2 = 3.0f * v * u * u;
  const float w3 = u * u * u;
  return a.p * w0 + c1 * w1 + c2 * w2 + b.p * w3;
}

Point3 Spline3D::InterpCurve3D(float t) const {
  if (knots_.empty()) return {};
  const int segs = Segments();
  if (segs == 0) return knots_[0].p;
  if (!(t > 0.0f)) t = 0.0f;  // NaN reads as the start
  t = std::min(t, 1.0f);
  const float s = t * static_cast<float>(segs);
  // The whole part of s picks the segment and the rest is u: with 4 segments, t = 0.625 gives s =
  // 2.5, so segment 2 at u = 0.5. At t = 1 the floor is 4, one past the end, and the min turns
  // that into segment 3 at u = 1.
  const int seg = std::min(static_cast<int>(std::floor(s)), segs - 1);
  return InterpBezier3D(seg, s - static_cast<float>(seg));
}

Spline3D makePolyline(const std::vector<Point3>& points, bool closed) {
  std::vector<SplineKnot> knots;
  knots.reserve(points.size());
  for (const Point3& p : points) knots.push_back(SplineKnot::corner(p));
  return Spline3D(std::move(knots), closed);
}

int SplineShape::NumberOfCurves(TimeValue) {
  return static_cast<int>(curves_.size());
}

Point3 SplineShape::InterpCurve3D(TimeValue, int curve, float param) {
  if (curve < 0 || curve >= static_cast<int>(curves_.size())) return {};
  return curves_[curve].InterpCurve3D(param);
}

void SplineShape::setCurves(std::vector<Spline3D> curves) {
  curves_ = std::move(curves);
  // Sent after the new curves are in place, so a dependent that reads the shape while handling the
  // message gets them. The curves hold no animation, hence the interval of all time.
  NotifyDependents(Interval::Forever(), kPartGeom | kPartTopo, RefMessage::kChange);
}

void SplineShape::addCurve(Spline3D curve) {
  curves_.push_back(std::move(curve));
  NotifyDependents(Interval::Forever(), kPartGeom | kPartTopo, RefMessage::kChange);
}

ReferenceTarget* SplineShape::Clone(RemapDir& remap) {
  auto* copy = new SplineShape;
  copy->curves_ = curves_;
  BaseClone(this, copy, remap);
  return copy;
}

namespace {

constexpr uint16_t kCurveChunk = 0x0100;
// Type byte, then p, in and out.
constexpr uint64_t kKnotBytes = 1 + 9 * sizeof(float);

bool writePoint(ISave* s, const Point3& p) {
  return s->WriteValue(p.x) == IOResult::kOk && s->WriteValue(p.y) == IOResult::kOk &&
         s->WriteValue(p.z) == IOResult::kOk;
}

bool readPoint(ILoad* l, Point3& p) {
  return l->ReadValue(p.x) == IOResult::kOk && l->ReadValue(p.y) == IOResult::kOk &&
         l->ReadValue(p.z) == IOResult::kOk;
}

bool readCurve(ILoad* l, Spline3D& curve) {
  uint8_t closed;
  uint32_t count;
  // The operands run left to right, so the bytes remaining are counted after the flag and count
  // are read. They must match the knots exactly: at 37 bytes each, 4 knots need 148. Checking this
  // before the vector is sized keeps a damaged count from asking for a huge allocation, and the
  // 64-bit product cannot wrap.
  if (l->ReadValue(closed) != IOResult::kOk || l->ReadValue(count) != IOResult::kOk || closed > 1 ||
      l->remaining() != uint64_t(count) * kKnotBytes)
    return false;
  std::vector<SplineKnot> knots(count);
  for (SplineKnot& k : knots) {
    uint8_t type;
    if (l->ReadValue(type) != IOResult::kOk || type > 1 || !readPoint(l, k.p) ||
        !readPoint(l, k.in) || !readPoint(l, k.out))
      return false;
    k.type = type == 0 ? KnotType::kCorner : KnotType::kBezier;
  }
  // Assigned only once every knot has been read, so a failure leaves the caller's curve alone.
  curve = Spline3D(std::move(knots), closed != 0);
  return true;
}

}  // namespace

IOResult SplineShape::Save(ISave* isave) {
  for (const Spline3D& c : curves_) {
    isave->BeginChunk(kCurveChunk);
    isave->WriteValue(uint8_t(c.Closed() ? 1 : 0));
    isave->WriteValue(uint32_t(c.KnotCount()));
    for (int i = 0; i < c.KnotCount(); ++i) {
      const SplineKnot& k = c.GetKnot(i);
      // These numbers are the file format, which readCurve maps back, so they are spelled out and
      // don't depend on the order of the enum.
      isave->WriteValue(uint8_t(k.type == KnotType::kCorner ? 0 : 1));
      if (!writePoint(isave, k.p) || !writePoint(isave, k.in) || !writePoint(isave, k.out))
        return IOResult::kError;
    }
    isave->EndChunk();
  }
  return IOResult::kOk;
}

IOResult SplineShape::Load(ILoad* iload) {
  // Curves gather in a local list and replace curves_ only at the end, so a failed load keeps the
  // old ones. Chunks with another id are passed over.
  std::vector<Spline3D> curves;
  IOResult r;
  while ((r = iload->OpenChunk()) == IOResult::kOk) {
    if (iload->CurChunkID() == kCurveChunk) {
      Spline3D c;
      if (!readCurve(iload, c)) return IOResult::kError;
      curves.push_back(std::move(c));
    }
    iload->CloseChunk();
  }
  // The loop also stops on a read error; only kEnd means the chunks ran out normally.
  if (r != IOResult::kEnd) return IOResult::kError;
  curves_ = std::move(curves);
  return IOResult::kOk;
}

namespace {

// Lets the scene loader recreate the shape from its two class ids. Saving looks up the same ids
// and refuses an object whose class is not in the directory.
class SplineShapeDesc : public ClassDesc2 {
 public:
  ReferenceTarget* Create(bool) override { return new SplineShape; }
  const char* ClassName() override { return "SplineShape"; }
  SClass_ID SuperClassID() override { return kShapeClassId; }
  Class_ID ClassID() override { return kSplineShapeClassId; }
  int IsPublic() override { return 0; }
};

// Must stay above the registration, which takes its address: statics in one file are initialised
// in order of definition.
SplineShapeDesc gSplineShapeDesc;
// Host classes are known from the start, before any module loads.
const bool gSplineShapeRegistered = theClassDirectory().addClass(&gSplineShapeDesc);

}  // namespace
