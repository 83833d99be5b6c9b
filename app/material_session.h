// The terrain material of a geolume session, reached through host calls only: the first
// OrvashelTerrainMap in the terrain node's material, or a new one named "<terrain name> layers"
// linked to the terrain and set as the base colour of a physical material on the node, as the
// Tools rollout's "Make terrain material" script does.
#pragma once

#include <string>

#include "app/terrain_session.h"

namespace geolume {

// Finds or makes the material of s's terrain and fills s.material and s.materialParams; throws
// CommandError when the plug-in offers no terrain material.
void openTerrainMaterial(TerrainSession& s);

// Sets one material parameter by internal name from its command-line text: values as for the
// terrain, and a map parameter (*Map) to a new bitmap texture map reading the PNG file named.
// Throws InputError (an unreadable or non-PNG file included).
void setMaterialParameterFromText(IParamBlock2& block, const std::string& name,
                                  const std::string& value, const std::string& key);

}  // namespace geolume
