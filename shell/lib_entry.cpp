// Initialise and shut down: the notification handlers go in and out in the same order, and
// TRN_DEBUG decides the trace handler once, at initialisation (trace lines themselves look the
// variable up on every write).
#include "shell/lib_entry.h"

#include <cstdlib>

#include "common/trace_log.h"
#include "material/terrain_map_desc.h"
#include "scatter/scatter_desc.h"
#include "shell/render_notify.h"
#include "solver/solve.h"
#include "terrain/terrain_desc.h"

namespace {

constexpr int kTraceCodes[] = {kNotifyPreRenderFrame, kNotifyPostRenderFrame, kNotifyPreRenderEval};
bool gTraceRegistered = false;

}  // namespace

ClassDesc2* libClassDesc(int i) {
  switch (i) {
    case 0:
      return terrainDesc();
    case 1:
      return terrainMapDesc();
    case 2:
      return scatterDesc();
    default:
      return nullptr;
  }
}

int libInitialize() {
  RegisterNotification(preRenderHandler, nullptr, kNotifyPreRender);
  RegisterNotification(postRenderHandler, nullptr, kNotifyPostRender);
  if (std::getenv("TRN_DEBUG") && !gTraceRegistered) {
    for (int code : kTraceCodes) RegisterNotification(notifyTraceHandler, nullptr, code);
    gTraceRegistered = true;
  }
  return 1;
}

int libShutdown() {
  UnRegisterNotification(preRenderHandler, nullptr, kNotifyPreRender);
  UnRegisterNotification(postRenderHandler, nullptr, kNotifyPostRender);
  if (gTraceRegistered) {
    for (int code : kTraceCodes) UnRegisterNotification(notifyTraceHandler, nullptr, code);
    gTraceRegistered = false;
  }
  releaseGpuBuffers();
  return 1;
}

bool notifyTraceRegistered() {
  return gTraceRegistered;
}
