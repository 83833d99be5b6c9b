// Scripted paint stamp. The brush is not part of this build yet, so no stamp can be made: every
// call answers false and changes nothing.
#include "tools/tools_paint.h"

FPValue toolsPaint(const std::vector<FPValue>&) {
  return false;
}
