// Creation mouse callbacks: while the user creates an object in a viewport, the host hands each
// mouse event to the object's callback with the point snapped to the construction plane. The
// callback decides whether creation goes on, ends with the object made, or is aborted.
#pragma once

#include "host/api.h"
#include "host/geom.h"

class INode;

enum class CreateMouseMsg {
  kPoint,     // a press (point 0) or click (point 1, 2...)
  kMove,      // the mouse moved with the button down (dragging)
  kFreeMove,  // the mouse moved with no button down
  kAbort      // the user cancelled (right click, Escape)
};

enum class CreateResult { kContinue, kStop, kAbort };

class GEOLUME_HOST_API CreateMouseCallBack {
 public:
  virtual ~CreateMouseCallBack() = default;
  // point counts the clicks so far (0 for the first press); p is the snapped point in the
  // construction plane; node is the node being created.
  virtual CreateResult proc(CreateMouseMsg msg, int point, const Point3& p, INode* node) = 0;
};
