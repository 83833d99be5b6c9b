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

// "material \"<map>\" in \"<material>\" on \"<node>\"": where s's terrain material sits.
std::string materialSummary(const TerrainSession& s);

// Makes a new terrain material for s's terrain as "Make terrain material" does (whatever the node
// had) and fills s.material and s.materialParams; throws CommandError as above.
void makeTerrainMaterial(TerrainSession& s);

// The terrain map the bake and export workflows find on node: its material when that is one,
// else the last of the material's direct sub-maps that is one; null when there is none.
Texmap* workflowTerrainMap(INode* node);

}  // namespace geolume
