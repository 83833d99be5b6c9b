// The scene of the Python module: the plug-in module loaded beside the extension (or in the
// build folder above it), one terrain node per Terrain object, and the conversion of Python
// keyword values into the text the program's --set takes, so both check values with the same
// code and the same messages.
#pragma once

#include <string>
#include <vector>

#include "app/terrain_session.h"

namespace geolume::python {

// Loads OrvashelGeolume.dlo once per process (it stays loaded until the process ends, so arrays
// and objects never outlive their code). Throws InputError or CommandError as the program does.
void ensurePlugin();

// A new terrain node (named "Terrain", "Terrain001", ...) with sets ("terrain.NAME=VALUE")
// applied; the node is removed again when a set is refused.
TerrainSession openTerrain(const std::vector<std::string>& sets);

// Deletes the nodes of s (terrain and scatter) from the scene when they are still in it.
void closeTerrain(const TerrainSession& s);

// Whether node is still a node of the scene (a load replaces every node).
bool inScene(const INode* node);

}  // namespace geolume::python
