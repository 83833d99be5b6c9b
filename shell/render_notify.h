// The plug-in's handlers of the host's render notifications. The depth changes before the trace
// line is written, so each line shows the depth after the event; an unmatched post-render leaves
// 0.
#pragma once

#include "host/notify.h"

// Registered for kNotifyPreRender: depth + 1, then the trace line "pre-render".
void preRenderHandler(void* param, NotifyInfo* info);
// Registered for kNotifyPostRender: depth - 1 unless already 0, then the trace line
// "post-render".
void postRenderHandler(void* param, NotifyInfo* info);
// Registered for 0x16, 0x17 and 0x39 when TRN_DEBUG existed at LibInitialize: writes
// "notify 0x<code>", code 0 when the host passes no record.
void notifyTraceHandler(void* param, NotifyInfo* info);
