// Viewports: windows that show the scene through an orthographic view and turn a screen point
// into a world ray. A view looks down its own -Z axis; screen x runs along the view's +X and
// screen y down its +Y from the window's top left, unitsPerPixel apart, with the window's centre
// pixel on the view's origin. Points outside the window still map (the mouse is captured while
// a button is down).
#pragma once

#include <memory>
#include <vector>

#include "host/api.h"
#include "host/geom.h"
#include "host/matrix3.h"
#include "host/mesh.h"

// A viewport window's handle; 0 is never a window.
using ViewWindow = int;

class GEOLUME_HOST_API ViewExp {
 public:
  // viewToWorld places the view: its origin is the window's centre, its -Z the look direction.
  ViewExp(int width, int height, const Matrix3& viewToWorld, float unitsPerPixel);

  int width() const { return width_; }
  int height() const { return height_; }
  float unitsPerPixel() const { return unitsPerPixel_; }
  const Matrix3& viewToWorld() const { return viewToWorld_; }

  // The world ray through screen point p: from the view's plane along the look direction (unit
  // length).
  Ray MapScreenToWorldRay(IPoint2 p) const;
  // Where a world point lies on the screen, in fractional pixels.
  Point2 MapWorldToScreen(const Point3& world) const;

 private:
  int width_;
  int height_;
  Matrix3 viewToWorld_;
  Matrix3 worldToView_;
  float unitsPerPixel_;
};

// The host's open viewports.
class GEOLUME_HOST_API Viewports {
 public:
  // Opens a viewport window; width and height at least 1 pixel, unitsPerPixel above 0.
  ViewWindow open(int width, int height, const Matrix3& viewToWorld, float unitsPerPixel);
  // Closes the window; its handle is never used again.
  void close(ViewWindow window);
  void closeAll();
  // The viewport of a window, or null when the window is not (or no longer) open.
  ViewExp* GetViewExp(ViewWindow window);
  int count() const { return int(open_.size()); }

 private:
  struct Entry {
    ViewWindow window;
    std::unique_ptr<ViewExp> view;
  };
  std::vector<Entry> open_;
  ViewWindow next_ = 1;
};
