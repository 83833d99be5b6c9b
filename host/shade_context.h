// Shade contexts: what a renderer (or anything else that evaluates a texture map) tells the map
// about the point being shaded. The base fields are plain state the caller fills; the queries are
// answered by each kind of context. Maps only read a context; one context belongs to one thread.
#pragma once

#include "host/api.h"
#include "host/geom.h"
#include "host/interval.h"

class INode;

enum class ShadeMode { kNormal, kPreview };

// State every context carries, copied as a whole by contexts that wrap another.
struct ShadeState {
  ShadeMode mode = ShadeMode::kNormal;
  bool shadows = false;
  bool backFace = false;
  int mtlNum = 0;
  bool doMaps = true;      // evaluate sub-maps
  bool filterMaps = true;  // filter them by the UVW derivative
  Color ambient{};
  int lightCount = 0;
  int rayLevel = 0;
};

class GEOLUME_HOST_API ShadeContext {
 public:
  virtual ~ShadeContext() = default;

  ShadeState state;

  virtual TimeValue CurTime() = 0;
  // The node being shaded; null when the point belongs to no node (bakes, previews).
  virtual INode* Node() = 0;
  // Texture coordinate of a mapping channel and its filter width per axis.
  virtual Point3 UVW(int channel) = 0;
  virtual Point3 UVWDerivative(int channel) = 0;
  // The directions of increasing u, v and w in the point's space.
  virtual void UVWAxes(Point3 axes[3], int channel) = 0;
  // The shading point and its footprint, in the space the context works in.
  virtual Point3 Point() = 0;
  virtual Point3 PointDerivative() = 0;
  virtual Point3 Normal() = 0;
  virtual Point3 GeomNormal() = 0;
  // Direction from the eye to the point.
  virtual Point3 ViewDir() = 0;
  // The object's bounding box and the point in it, -1..1 per axis, with its footprint.
  virtual Box3 ObjectBox() = 0;
  virtual Point3 PointInBox() = 0;
  virtual Point3 PointInBoxDerivative() = 0;
  virtual Point2 ScreenUV() = 0;
  virtual Point2 ScreenUVDerivative() = 0;
  // Points and directions from the context's space to the object's.
  virtual Point3 PointToObject(const Point3& p) = 0;
  virtual Point3 VectorToObject(const Point3& v) = 0;
  virtual AColor Background() = 0;
};
