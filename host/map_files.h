// The host's search for the image files maps name: a relative name is looked for in the folder of
// the scene file loaded last first (a scene carries its maps beside it), then taken as it stands
// (from the working folder); an absolute name is used as it is. Files that a loading scene or a
// map could not find are listed, each name once, for the host to tell the user. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "host/api.h"

// The path to read for a map file name: the first of the candidates above that is a regular file,
// else name itself.
GEOLUME_HOST_API std::string resolveMapFile(const std::string& name);

// The folder relative map names are looked for in first ("" for none); the scene loader sets it.
GEOLUME_HOST_API void setSceneFolder(const std::string& folder);
GEOLUME_HOST_API const std::string& sceneFolder();

// Map file names that could not be read, in the order met, each once; and forgetting them.
GEOLUME_HOST_API void reportMissingMapFile(const std::string& name);
GEOLUME_HOST_API const std::vector<std::string>& missingMapFiles();
GEOLUME_HOST_API void clearMissingMapFiles();
