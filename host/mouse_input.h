// Mouse input of the viewports: the host turns press, move and release of the left button into
// a command mode's mouse-callback messages, numbering the points of one mouse sequence. The
// press gives point 0; moves while a sequence is open give MOVE with the next point number; each
// release gives that point and advances; the sequence ends after the mode's number of points, on
// a right click or abort, when the callback returns 0, or when another mode becomes current.
// Moves outside a sequence are free moves.
#pragma once

#include "host/api.h"
#include "host/geom.h"
#include "host/viewport.h"

class CommandMode;

// Messages a mouse callback receives.
constexpr int kMouseAbort = 0;       // the sequence was abandoned (Esc)
constexpr int kMousePoint = 1;       // a point was set: the press or a release
constexpr int kMouseMove = 2;        // the mouse moved while a sequence is open
constexpr int kMouseFreeMove = 6;    // the mouse moved outside a sequence
constexpr int kMouseRightClick = 8;  // the right button was clicked

class GEOLUME_HOST_API MouseCallBack {
 public:
  virtual ~MouseCallBack() = default;
  // point numbers the points of the sequence from 0; flags are the held keys (0 for none).
  // Returning 0 ends the sequence.
  virtual int proc(ViewWindow window, int message, int point, int flags, IPoint2 m) = 0;
};

// The cursor shown over the viewports.
enum class CursorShape { kArrow, kCross, kNo };
GEOLUME_HOST_API void SetCursor(CursorShape shape);
GEOLUME_HOST_API CursorShape currentCursor();

// The host's delivery of the left mouse button to the current command mode. Events with no
// current mode go nowhere.
class GEOLUME_HOST_API ViewportMouse {
 public:
  void press(ViewWindow window, IPoint2 p, int flags = 0);
  void move(ViewWindow window, IPoint2 p, int flags = 0);
  void release(ViewWindow window, IPoint2 p, int flags = 0);
  void rightClick(ViewWindow window, IPoint2 p, int flags = 0);
  // Esc while a sequence is open.
  void abort(ViewWindow window);
  bool sequenceOpen() const { return open_; }

 private:
  // Closes the open sequence when the current mode is not the one it began in.
  void followMode();
  // Sends message to the current mode's callback; a 0 answer ends the sequence.
  void send(ViewWindow window, int message, IPoint2 p, int flags);
  bool open_ = false;
  CommandMode* mode_ = nullptr;  // the mode of the open sequence
  int point_ = 0;
  int numPoints_ = 0;
  IPoint2 last_;
};

GEOLUME_HOST_API ViewportMouse& theViewportMouse();
