// The render depth: how many host renders are in progress, counted from the pre-render and
// post-render notifications. The terrain and the scatter read it to tell a render-time build from
// a viewport one. Main thread only.
#pragma once

#include "host/notify.h"

int renderDepth();

// Registered for kNotifyPreRender: depth + 1, then the trace line "pre-render".
void preRenderHandler(void* param, NotifyInfo* info);
// Registered for kNotifyPostRender: depth - 1 unless already 0, then the trace line
// "post-render".
void postRenderHandler(void* param, NotifyInfo* info);
