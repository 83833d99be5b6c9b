// The host's render state: whether a render is in progress and which renderer is current. A
// render is bracketed by kNotifyPreRender and kNotifyPostRender; each frame within it by the
// pre-evaluation and per-frame notifications, and every object in the scene gets RenderBegin
// and RenderEnd around it.
#pragma once

#include "host/api.h"
#include "host/class_id.h"
#include "host/interval.h"

// The host's own renderer (the only one it has).
constexpr Class_ID kDefaultRendererClassId{0x47454f4c, 0x52454e44};

class GEOLUME_HOST_API RenderState {
 public:
  // Opens a render: the render-active flag goes up, objects get RenderBegin(t), then
  // kNotifyPreRender is sent. Renders may nest (a preview inside a render).
  void beginRender(TimeValue t);
  // One frame: kNotifyPreRenderEval, kNotifyPreRenderFrame, then the caller renders, then
  // endFrame sends kNotifyPostRenderFrame. The notification record carries the frame time.
  void beginFrame(TimeValue t);
  void endFrame(TimeValue t);
  // Closes the innermost render: kNotifyPostRender, RenderEnd(t) on the objects, flag down.
  void endRender(TimeValue t);

  bool IsRenderActive() const { return depth_ > 0; }
  Class_ID currentRendererClassId() const { return renderer_; }
  void setCurrentRenderer(const Class_ID& id) { renderer_ = id; }

 private:
  int depth_ = 0;
  Class_ID renderer_ = kDefaultRendererClassId;
  TimeValue frameTime_ = 0;
};
