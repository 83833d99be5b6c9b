// BakeSC: the shade context for evaluating a map at a chosen texture coordinate outside a render
// (viewport texture, export, bake, displacement of the close-up relief). It answers with fixed
// flat-ground values around its UVW: no node (so a terrain material uses its linked terrain),
// normal +Z, the point at 100 x UVW unless one is given. Each evaluating thread makes its own on
// the stack; it only holds values.
#pragma once

#include "host/shade_context.h"

class BakeSC : public ShadeContext {
 public:
  BakeSC(TimeValue t, const Point3& uvw, const Point3& duvw) : time_(t), uvw_(uvw), duvw_(duvw) {
    state = ShadeState{};
  }
  // With an explicit shading point p (the terrain's local space).
  BakeSC(TimeValue t, const Point3& uvw, const Point3& duvw, const Point3& p)
      : BakeSC(t, uvw, duvw) {
    point_ = p;
    hasPoint_ = true;
  }

  // The texel of column j, row i of an S x S image: row 0 is the terrain's maximum-Y edge.
  static BakeSC texel(TimeValue t, int j, int i, int s) {
    const float fs = static_cast<float>(s);
    return BakeSC(t,
                  Point3((static_cast<float>(j) + 0.5f) / fs,
                         1.0f - (static_cast<float>(i) + 0.5f) / fs, 0.0f),
                  Point3(1.0f / fs, 1.0f / fs, 0.0f));
  }

  TimeValue CurTime() override { return time_; }
  INode* Node() override { return nullptr; }
  Point3 UVW(int) override { return uvw_; }
  Point3 UVWDerivative(int) override { return duvw_; }
  void UVWAxes(Point3 axes[3], int) override {
    axes[0] = Point3(1.0f, 0.0f, 0.0f);
    axes[1] = Point3(0.0f, 1.0f, 0.0f);
    axes[2] = Point3(0.0f, 0.0f, 1.0f);
  }
  Point3 Point() override { return hasPoint_ ? point_ : uvw_ * 100.0f; }
  Point3 PointDerivative() override { return duvw_ * 100.0f; }
  Point3 Normal() override { return Point3(0.0f, 0.0f, 1.0f); }
  Point3 GeomNormal() override { return Point3(0.0f, 0.0f, 1.0f); }
  Point3 ViewDir() override { return Point3(0.0f, 0.0f, -1.0f); }
  Box3 ObjectBox() override {
    return Box3(Point3(0.0f, 0.0f, 0.0f), Point3(100.0f, 100.0f, 100.0f));
  }
  Point3 PointInBox() override { return uvw_ * 2.0f - Point3(1.0f, 1.0f, 1.0f); }
  Point3 PointInBoxDerivative() override { return duvw_ * 2.0f; }
  Point2 ScreenUV() override { return {uvw_.x, uvw_.y}; }
  Point2 ScreenUVDerivative() override { return {duvw_.x, duvw_.y}; }
  Point3 PointToObject(const Point3& p) override { return p; }
  Point3 VectorToObject(const Point3& v) override { return v; }
  AColor Background() override { return {0.0f, 0.0f, 0.0f, 0.0f}; }

 private:
  TimeValue time_;
  Point3 uvw_, duvw_;
  Point3 point_{};
  bool hasPoint_ = false;
};
