// The render notifications keep the render depth and write the developer trace.
#include "shell/render_notify.h"

#include <cstdio>

#include "common/render_depth.h"
#include "common/trace_log.h"

void preRenderHandler(void*, NotifyInfo*) {
  raiseRenderDepth();
  traceLine("pre-render");
}

void postRenderHandler(void*, NotifyInfo*) {
  lowerRenderDepth();
  traceLine("post-render");
}

void notifyTraceHandler(void*, NotifyInfo* info) {
  char message[64];
  std::snprintf(message, sizeof message, "notify 0x%x", info ? unsigned(info->intcode) : 0u);
  traceLine(message);
}
