// The process-wide render depth: a plain counter, changed only on the host's main thread.
#include "common/render_depth.h"

namespace {
int gRenderDepth = 0;
}

int renderDepth() {
  return gRenderDepth;
}

void raiseRenderDepth() {
  ++gRenderDepth;
}

void lowerRenderDepth() {
  if (gRenderDepth > 0) --gRenderDepth;
}
