// Mouse sequences of the current command mode. The callback and its point count are taken from
// the mode at the press that opens a sequence.
#include "host/mouse_input.h"

#include "host/command_mode.h"
#include "host/core.h"

namespace {

CursorShape gCursor = CursorShape::kArrow;

}  // namespace

void SetCursor(CursorShape shape) {
  gCursor = shape;
}

CursorShape currentCursor() {
  return gCursor;
}

ViewportMouse& theViewportMouse() {
  static auto* mouse = new ViewportMouse;
  return *mouse;
}

void ViewportMouse::send(ViewWindow window, int message, IPoint2 p, int flags) {
  CommandMode* mode = GetCOREInterface()->commandModes().GetCommandMode();
  if (!mode) return;
  int numPoints = 0;
  MouseCallBack* cb = mode->MouseProc(&numPoints);
  if (!cb) {
    open_ = false;
    return;
  }
  if (message == kMousePoint && !open_) {
    open_ = true;
    point_ = 0;
    numPoints_ = numPoints;
  }
  const int point = message == kMouseFreeMove ? 0 : point_;
  if (cb->proc(window, message, point, flags, p) == 0) open_ = false;
}

void ViewportMouse::followMode() {
  // A sequence belongs to the mode it began in; another mode starts afresh.
  CommandMode* mode = GetCOREInterface()->commandModes().GetCommandMode();
  if (mode != mode_) open_ = false;
  mode_ = mode;
}

void ViewportMouse::press(ViewWindow window, IPoint2 p, int flags) {
  followMode();
  last_ = p;
  // A press inside an open sequence only holds the button; its point comes with the release.
  if (open_) return;
  send(window, kMousePoint, p, flags);
  if (open_ && ++point_ >= numPoints_) open_ = false;
}

void ViewportMouse::move(ViewWindow window, IPoint2 p, int flags) {
  followMode();
  last_ = p;
  send(window, open_ ? kMouseMove : kMouseFreeMove, p, flags);
}

void ViewportMouse::release(ViewWindow window, IPoint2 p, int flags) {
  followMode();
  last_ = p;
  if (!open_) return;
  send(window, kMousePoint, p, flags);
  if (open_ && ++point_ >= numPoints_) open_ = false;
}

void ViewportMouse::rightClick(ViewWindow window, IPoint2 p, int flags) {
  followMode();
  last_ = p;
  send(window, kMouseRightClick, p, flags);
  open_ = false;
}

void ViewportMouse::abort(ViewWindow window) {
  followMode();
  if (!open_) return;
  send(window, kMouseAbort, last_, 0);
  open_ = false;
}
