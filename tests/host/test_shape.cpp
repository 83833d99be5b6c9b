// Spline shapes: points at a parameter of polylines and Bezier curves (each segment an equal
// share of the parameter), closed curves, and the shape's own chunks in a scene file.
#include <gtest/gtest.h>

#include <vector>

#include "host/chunk_io.h"
#include "host/shape.h"

namespace {

void expectNear(const Point3& a, const Point3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Shape, PolylineSegmentsTakeEqualSharesOfTheParameter) {
  // A short first segment and a long second one.
  const Spline3D line = makePolyline({{0, 0, 0}, {10, 0, 0}, {10, 90, 30}});
  EXPECT_EQ(line.Segments(), 2);
  struct Case {
    float t;
    Point3 want;
  };
  const Case cases[] = {{0.0f, {0, 0, 0}},     {0.25f, {5, 0, 0}},   {0.5f, {10, 0, 0}},
                        {0.75f, {10, 45, 15}}, {1.0f, {10, 90, 30}}, {-1.0f, {0, 0, 0}},
                        {2.0f, {10, 90, 30}}};
  for (const Case& c : cases) expectNear(line.InterpCurve3D(c.t), c.want);
}

TEST(Shape, BezierSegmentFollowsItsHandles) {
  const Point3 p0{0, 0, 0}, out0{0, 30, 0}, in1{60, 30, 0}, p1{60, 0, 0};
  const Spline3D curve({SplineKnot::bezier(p0, p0, out0), SplineKnot::bezier(p1, in1, p1)});
  // Bernstein weights at u: (1-u)^3, 3(1-u)^2 u, 3(1-u) u^2, u^3.
  for (float u : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
    const float v = 1 - u;
    const Point3 want =
        p0 * (v * v * v) + out0 * (3 * v * v * u) + in1 * (3 * v * u * u) + p1 * (u * u * u);
    expectNear(curve.InterpCurve3D(u), want, 1e-4f);
  }
  // A corner beside a Bezier knot puts its handle a third of the way along the segment.
  const Spline3D mixed({SplineKnot::corner({0, 0, 0}), SplineKnot::bezier(p1, in1, p1)});
  const Point3 c1{20, 0, 0};
  const Point3 want = Point3{} * 0.125f + c1 * 0.375f + in1 * 0.375f + p1 * 0.125f;
  expectNear(mixed.InterpCurve3D(0.5f), want, 1e-4f);
}

TEST(Shape, ClosedCurveReturnsToItsFirstKnot) {
  const Spline3D square = makePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  EXPECT_EQ(square.Segments(), 4);
  expectNear(square.InterpCurve3D(0.875f), {0, 5, 0});
  expectNear(square.InterpCurve3D(1.0f), {0, 0, 0});
  EXPECT_EQ(makePolyline({{3, 4, 5}}).InterpCurve3D(0.7f), Point3(3, 4, 5));
  EXPECT_EQ(Spline3D().InterpCurve3D(0.5f), Point3());
}

TEST(Shape, SplineShapeIsAShapeWithCurvesByIndex) {
  SplineShape s;
  EXPECT_EQ(s.SuperClassID(), kShapeClassId);
  EXPECT_EQ(s.NumberOfCurves(0), 0);
  s.addCurve(makePolyline({{0, 0, 0}, {4, 0, 0}}));
  s.addCurve(makePolyline({{0, 0, 0}, {0, 8, 0}}));
  EXPECT_EQ(s.NumberOfCurves(0), 2);
  expectNear(s.InterpCurve3D(0, 1, 0.5f), {0, 4, 0});
  EXPECT_EQ(s.InterpCurve3D(0, 2, 0.5f), Point3());
}

TEST(Shape, CurvesSurviveSaveAndLoadAndDamageFailsTheLoad) {
  SplineShape s;
  s.addCurve(Spline3D(
      {SplineKnot::bezier({1, 2, 3}, {0, 2, 3}, {2, 2, 3}), SplineKnot::corner({9, 9, 9})}, true));
  s.addCurve(makePolyline({{-1, -2, -3}, {4, 5, 6}, {7, 8, 9}}));
  ISave out;
  ASSERT_EQ(s.Save(&out), IOResult::kOk);
  SplineShape back;
  ILoad in(out.bytes().data(), out.bytes().size());
  ASSERT_EQ(back.Load(&in), IOResult::kOk);
  ASSERT_EQ(back.curves().size(), 2u);
  EXPECT_TRUE(back.curves()[0].Closed());
  EXPECT_EQ(back.curves()[0].GetKnot(0).type, KnotType::kBezier);
  EXPECT_EQ(back.curves()[0].GetKnot(0).out, Point3(2, 2, 3));
  EXPECT_EQ(back.curves()[1].KnotCount(), 3);
  for (float t : {0.0f, 0.3f, 0.8f})
    EXPECT_EQ(back.InterpCurve3D(0, 1, t), s.InterpCurve3D(0, 1, t));

  // A knot count that does not match the chunk's length.
  std::vector<uint8_t> bytes = out.bytes();
  bytes[kChunkHeaderBytes + 1] = 5;
  SplineShape damaged;
  ILoad bad(bytes.data(), bytes.size());
  EXPECT_EQ(damaged.Load(&bad), IOResult::kError);
}

}  // namespace
