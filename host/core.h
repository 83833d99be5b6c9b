// The host's core interface: current time, animate mode, view redraws, and the way to the
// scene, render state and render view, message loop, message/script log, command modes,
// viewports and progress bar. One per process, main thread only.
#pragma once

#include "host/api.h"
#include "host/command_mode.h"
#include "host/interval.h"
#include "host/message_loop.h"
#include "host/progress.h"
#include "host/render_state.h"
#include "host/render_view.h"
#include "host/scene.h"
#include "host/ui_log.h"
#include "host/viewport.h"

// How views are redrawn: quickly while the mouse drags, fully otherwise.
constexpr int kRedrawInteractive = 2;
constexpr int kRedrawNormal = 8;

class GEOLUME_HOST_API Interface {
 public:
  TimeValue GetTime() const { return time_; }
  void SetTime(TimeValue t) { time_ = t; }
  // While on, setting an animatable parameter sets a key at the time given.
  bool IsAnimating() const { return animate_; }
  void SetAnimateMode(bool on) { animate_ = on; }

  // Views are drawn by whoever shows them; the host counts the requests.
  void RedrawViews(TimeValue t, int flags = kRedrawNormal) {
    ++redraws_;
    lastRedrawTime_ = t;
    lastRedrawFlags_ = flags;
  }
  int redrawCount() const { return redraws_; }
  TimeValue lastRedrawTime() const { return lastRedrawTime_; }
  int lastRedrawFlags() const { return lastRedrawFlags_; }

  Scene& scene() { return theScene(); }
  RenderState& renderState() { return render_; }
  bool IsRenderActive() const { return render_.IsRenderActive(); }
  // Whether renders use the active viewport, else which node is the render view.
  RenderViewSettings& renderView() { return renderView_; }
  MessageLoop& messageLoop() { return theMessageLoop(); }
  CommandModeStack& commandModes() { return commandModes_; }
  Viewports& viewports() { return viewports_; }
  UiLog& ui() { return theUiLog(); }
  ProgressBar& progress() { return theProgressBar(); }

 private:
  TimeValue time_ = 0;
  bool animate_ = false;
  int redraws_ = 0;
  TimeValue lastRedrawTime_ = 0;
  int lastRedrawFlags_ = 0;
  RenderState render_;
  CommandModeStack commandModes_;
  Viewports viewports_;
  RenderViewSettings renderView_;
};

GEOLUME_HOST_API Interface* GetCOREInterface();
