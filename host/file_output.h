// Where the host's own writers (the bitmap manager's output) put a file. The application that
// runs the host installs its safe writer once at start-up (geolume and the tests: the io
// folder's atomic write, so a file appears whole or not at all); without one the host writes
// no files and says so.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "host/api.h"

// Produces the file's bytes; a failed stream abandons the file.
using HostFileFill = std::function<void(std::ostream&)>;
// Writes path from fill whole or not at all; throws std::exception (what(): path and reason)
// when it cannot.
using HostFileOutput = std::function<void(const std::string& path, const HostFileFill& fill)>;

// Installs the writer (main thread, before any file is written).
GEOLUME_HOST_API void setHostFileOutput(HostFileOutput output);

// Writes path through the installed writer. False, with error, when it fails or none is
// installed.
GEOLUME_HOST_API bool writeHostFile(const std::string& path, const HostFileFill& fill,
                                    std::string* error);
