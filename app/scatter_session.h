// The scatter of a geolume session, reached through host calls only: the scene's first
// OrvashelTerrainScatter on the session's terrain (else the first on no terrain), or a new one on
// a node named "<terrain name> scatter", with the session's terrain picked; and the source
// objects read from OBJ files into triangle-object nodes of the scene.
#pragma once

#include <string>

#include "app/terrain_session.h"

namespace geolume {

// Finds or makes the scatter of s's terrain and fills s.scatterNode, s.scatter and
// s.scatterParams; throws CommandError when the plug-in offers no scatter class.
void openTerrainScatter(TerrainSession& s);

// Makes a new scatter on a node named nodeName (made unique in the scene), picks s's terrain as
// its terrainNode and fills s.scatterNode, s.scatter and s.scatterParams; throws CommandError.
void makeTerrainScatter(TerrainSession& s, const std::string& nodeName);

// Reads path (an OBJ file: triangles, with texture coordinates when it has them) into a new
// triangle-object node named after the file and appends it to the scatter's sources. Throws
// InputError, naming the file, for a missing, unreadable or malformed file or one without faces.
void addScatterSource(const TerrainSession& s, const std::string& path);

// Empties the scatter's source list and deletes the source nodes addScatterSource made.
void clearScatterSources(const TerrainSession& s);

}  // namespace geolume
