// Render bracketing. The flag counts open renders so that a nested preview does not end the
// outer render's active state.
#include "host/render_state.h"

#include "host/notify.h"
#include "host/scene.h"

namespace {

void forEachObject(TimeValue t, bool begin) {
  // Objects shown by several nodes hear it once per node; they only log or count.
  for (INode* n : theScene().nodes())
    if (Object* obj = n->GetObjectRef())
      begin ? (void)obj->RenderBegin(t, 0) : (void)obj->RenderEnd(t);
}

}  // namespace

void RenderState::beginRender(TimeValue t) {
  ++depth_;
  BroadcastNotification(kNotifyPreRender);
  forEachObject(t, true);
}

void RenderState::beginFrame(TimeValue t) {
  frameTime_ = t;
  BroadcastNotification(kNotifyPreRenderEval, &frameTime_);
  BroadcastNotification(kNotifyPreRenderFrame, &frameTime_);
}

void RenderState::endFrame(TimeValue t) {
  frameTime_ = t;
  BroadcastNotification(kNotifyPostRenderFrame, &frameTime_);
}

void RenderState::endRender(TimeValue t) {
  if (depth_ == 0) return;
  forEachObject(t, false);
  BroadcastNotification(kNotifyPostRender);
  --depth_;
}
