// The allocation failures the plug-in absorbed. Its entry points never throw to the host: when
// memory runs out they degrade (an empty mesh, a false result). They also note here what could
// not be allocated, so an application that must not pass an empty result off as a good one (the
// geolume program) can say so and fail instead.
#pragma once

#include "host/api.h"

namespace host {

// Notes that what (a string literal: nothing is allocated) could not be allocated; the first
// note is kept until taken. Any thread.
GEOLUME_HOST_API void noteAllocationFailure(const char* what) noexcept;

// The first note since the last take (nullptr for none), cleared.
GEOLUME_HOST_API const char* takeAllocationFailure() noexcept;

}  // namespace host
