// Render depth kept by the render notifications. The depth changes before the trace line is
// written, so each line shows the depth after the event; an unmatched post-render leaves 0.
#include "shell/render_depth.h"

#include "shell/trace_log.h"

namespace {
int gRenderDepth = 0;
}

int renderDepth() {
  return gRenderDepth;
}

void preRenderHandler(void*, NotifyInfo*) {
  ++gRenderDepth;
  traceLine("pre-render");
}

void postRenderHandler(void*, NotifyInfo*) {
  if (gRenderDepth > 0) --gRenderDepth;
  traceLine("post-render");
}
