// TileSC: wraps the shade context of a shading point to give a layer's sub-map its own tiled UVW
// and derivative (any channel), forwarding every other query to the wrapped context. Lives on the
// stack of the evaluating thread for one sub-map call.
#pragma once

#include "host/shade_context.h"

class TileSC : public ShadeContext {
 public:
  TileSC(ShadeContext& outer, const Point3& uvw, const Point3& duvw)
      : outer_(outer), uvw_(uvw), duvw_(duvw) {
    state = outer.state;
  }

  TimeValue CurTime() override { return outer_.CurTime(); }
  INode* Node() override { return outer_.Node(); }
  Point3 UVW(int) override { return uvw_; }
  Point3 UVWDerivative(int) override { return duvw_; }
  void UVWAxes(Point3 axes[3], int channel) override { outer_.UVWAxes(axes, channel); }
  Point3 Point() override { return outer_.Point(); }
  Point3 PointDerivative() override { return outer_.PointDerivative(); }
  Point3 Normal() override { return outer_.Normal(); }
  Point3 GeomNormal() override { return outer_.GeomNormal(); }
  Point3 ViewDir() override { return outer_.ViewDir(); }
  Box3 ObjectBox() override { return outer_.ObjectBox(); }
  Point3 PointInBox() override { return outer_.PointInBox(); }
  Point3 PointInBoxDerivative() override { return outer_.PointInBoxDerivative(); }
  Point2 ScreenUV() override { return outer_.ScreenUV(); }
  Point2 ScreenUVDerivative() override { return outer_.ScreenUVDerivative(); }
  Point3 PointToObject(const Point3& p) override { return outer_.PointToObject(p); }
  Point3 VectorToObject(const Point3& v) override { return outer_.VectorToObject(v); }
  AColor Background() override { return outer_.Background(); }

 private:
  ShadeContext& outer_;
  Point3 uvw_, duvw_;
};
