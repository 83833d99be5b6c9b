// The process-wide list of temporary files and folders that exist only while a write is in
// progress (the atomic writer's ".geolume-*.tmp" names), so a signal that ends the program can
// remove them. It lives in the host library because the program and the loaded module each
// carry their own copy of the writers: one list serves both.
#pragma once

#include "host/api.h"

namespace host {

// A write's place in the list; kUnlisted when the list was full (the write goes on unlisted).
constexpr int kUnlisted = -1;

// Lists path (a file, or a folder whose plain files are removed with it) before it is created,
// so no moment exists when it is on disk and not listed. Any thread. Once removal has begun it
// never returns: the program is ending, and what it would create must not outlive it.
GEOLUME_HOST_API int listTemporary(const char* path, bool folder) noexcept;

// Takes a listed entry off (after its rename or removal). kUnlisted is ignored. Any thread.
GEOLUME_HOST_API void unlistTemporary(int slot) noexcept;

// Removes every listed file, then every listed folder with the files in it. Async-signal-safe
// (atomics and system calls only): for a handler that ends the program right after.
GEOLUME_HOST_API void removeListedTemporaries() noexcept;

}  // namespace host
