// The module's C exports, looked up by name by the host. They forward to the plug-in library
// and never let an exception reach the host.
#include <cstdint>

#include "host/plugin_abi.h"
#include "shell/lib_entry.h"

#define GEOLUME_EXPORT __attribute__((visibility("default")))

extern "C" {

// Asks the NVIDIA driver of switchable-graphics machines to run CUDA work on the discrete GPU.
GEOLUME_EXPORT uint32_t NvOptimusEnablementCuda = 1;

GEOLUME_EXPORT const wchar_t* LibDescription() {
  return kLibDescription;
}

GEOLUME_EXPORT int LibNumberClasses() {
  return kLibNumberClasses;
}

GEOLUME_EXPORT ClassDesc2* LibClassDesc(int i) {
  return libClassDesc(i);
}

GEOLUME_EXPORT unsigned long LibVersion() {
  return kHostSdkVersion;
}

GEOLUME_EXPORT int LibInitialize() {
  try {
    return libInitialize();
  } catch (...) {
    return 0;
  }
}

GEOLUME_EXPORT int LibShutdown() {
  try {
    return libShutdown();
  } catch (...) {
    return 0;
  }
}
}
