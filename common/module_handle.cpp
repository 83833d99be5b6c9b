// Process attach: a load-time constructor asks the dynamic loader which object this code lives
// in. Nothing else happens at attach; all other set-up is in static constructors and
// LibInitialize.
#include "common/module_handle.h"

#include <dlfcn.h>

namespace {

void* gModule = nullptr;

__attribute__((constructor)) void onProcessAttach() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&onProcessAttach), &info)) gModule = info.dli_fbase;
}

}  // namespace

void* moduleHandle() {
  return gModule;
}

void* moduleOfAddress(const void* address) {
  Dl_info info{};
  return address && dladdr(address, &info) ? info.dli_fbase : nullptr;
}
