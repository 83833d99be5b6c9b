// Host notifications: handlers registered per code run, in registration order, on the main
// thread whenever the host broadcasts that code. Codes are the host's event numbers.
#pragma once

#include "host/api.h"

constexpr int kNotifyPreRender = 0x14;        // a render starts
constexpr int kNotifyPostRender = 0x15;       // a render ended
constexpr int kNotifyPreRenderFrame = 0x16;   // before each rendered frame
constexpr int kNotifyPostRenderFrame = 0x17;  // after each rendered frame
constexpr int kNotifyPreRenderEval = 0x39;    // before the scene is evaluated for a frame

struct NotifyInfo {
  int intcode = 0;
  void* callParam = nullptr;  // event data, when the code has any
};

// info is null when the broadcaster passes no notification record.
using NotifyProc = void (*)(void* param, NotifyInfo* info);

// A handler is registered once per (proc, param, code); registering it again changes nothing.
// Both return whether the registration list changed.
GEOLUME_HOST_API bool RegisterNotification(NotifyProc proc, void* param, int code);
GEOLUME_HOST_API bool UnRegisterNotification(NotifyProc proc, void* param, int code);
// Runs the handlers of code. withInfo false hands them a null record. A handler may register or
// unregister handlers; one unregistered during the broadcast is not called after that.
GEOLUME_HOST_API void BroadcastNotification(int code, void* callParam = nullptr,
                                            bool withInfo = true);
// Number of handlers registered for code.
GEOLUME_HOST_API int notificationCount(int code);
