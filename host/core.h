// The host's core interface: current time, animate mode, view redraws, and the way to the
// scene, render state and render view, message loop, message/script log, viewports and progress
// bar. One per process, main thread only.
#pragma once

#include "host/api.h"
#include "host/interval.h"
#include "host/message_loop.h"
#include "host/progress.h"
#include "host/render_state.h"
#include "host/render_view.h"
#include "host/scene.h"
#include "host/ui_log.h"
#include "host/viewport.h"

class GEOLUME_HOST_API Interface {
 public:
  TimeValue GetTime() const { return time_; }
  void SetTime(TimeValue t) { time_ = t; }
  // While on, setting an animatable parameter sets a key at the time given.
  bool IsAnimating() const { return animate_; }
  void SetAnimateMode(bool on) { animate_ = on; }

  // Views are drawn by whoever shows them; the host counts the requests.
  void RedrawViews(TimeValue t) {
    ++redraws_;
    lastRedrawTime_ = t;
  }
  int redrawCount() const { return redraws_; }
  TimeValue lastRedrawTime() const { return lastRedrawTime_; }

  Scene& scene() { return theScene(); }
  RenderState& renderState() { return render_; }
  bool IsRenderActive() const { return render_.IsRenderActive(); }
  Viewports& viewports() { return viewports_; }
  // Whether renders use the active viewport, else which node is the render view.
  RenderViewSettings& renderView() { return renderView_; }
  MessageLoop& messageLoop() { return theMessageLoop(); }
  UiLog& ui() { return theUiLog(); }
  ProgressBar& progress() { return theProgressBar(); }

 private:
  TimeValue time_ = 0;
  bool animate_ = false;
  int redraws_ = 0;
  TimeValue lastRedrawTime_ = 0;
  RenderState render_;
  Viewports viewports_;
  RenderViewSettings renderView_;
};

GEOLUME_HOST_API Interface* GetCOREInterface();
