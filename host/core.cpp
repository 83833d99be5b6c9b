// The process-wide core interface (never destroyed, like the other host singletons).
#include "host/core.h"

Interface* GetCOREInterface() {
  static auto* core = new Interface;
  return core;
}
