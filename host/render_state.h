// The host's render state: whether a render is in progress and which renderer is current. A
// render is bracketed by kNotifyPreRender and kNotifyPostRender, with RenderBegin and RenderEnd
// sent to every object in the scene inside that bracket; each frame within it by the
// pre-evaluation and per-frame notifications. An interactive renderer is active without sending
// any of these.
#pragma once

#include "host/api.h"
#include "host/class_id.h"
#include "host/interval.h"

// The host's own renderer (the only one it has).
constexpr Class_ID kDefaultRendererClassId{0x47454f4c, 0x52454e44};

class GEOLUME_HOST_API RenderState {
 public:
  // Opens a render: the render-active flag goes up, kNotifyPreRender is sent, then objects get
  // RenderBegin(t). Renders may nest (a preview inside a render).
  void beginRender(TimeValue t);
  // One frame: kNotifyPreRenderEval, kNotifyPreRenderFrame, then the caller renders, then
  // endFrame sends kNotifyPostRenderFrame. The notification record carries the frame time.
  void beginFrame(TimeValue t);
  void endFrame(TimeValue t);
  // Closes the innermost render: RenderEnd(t) on the objects, kNotifyPostRender, flag down.
  void endRender(TimeValue t);
  // An interactive renderer starting or stopping: the render-active flag only.
  void setInteractiveActive(bool on) { interactive_ = on; }

  bool IsRenderActive() const { return depth_ > 0 || interactive_; }
  Class_ID currentRendererClassId() const { return renderer_; }
  void setCurrentRenderer(const Class_ID& id) { renderer_ = id; }

 private:
  int depth_ = 0;
  bool interactive_ = false;
  Class_ID renderer_ = kDefaultRendererClassId;
  TimeValue frameTime_ = 0;
};
