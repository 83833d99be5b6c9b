// The plug-in's tools interface (OrvashelTerrainTools) as geolume reaches it: found by name among
// the host's core interfaces and called by function name with checked arguments, as a script
// calls it.
#pragma once

#include <string>
#include <vector>

#include "host/function_publish.h"

namespace geolume {

// Calls OrvashelTerrainTools.function(args); throws CommandError when the plug-in publishes no
// tools interface or refuses the call.
FPValue callTools(const std::string& function, const std::vector<FPValue>& args);

// The exit code of an exportTextures report: 2 for "ERROR:", 1 for "CANCELLED after" or a file
// that could not be written, else 0.
int exportExitCode(const std::string& report);

}  // namespace geolume
