// The material a texture-set export leaves on the terrain when its exportApply is on, as the
// Tools rollout's export script makes it: a physical material "<name> baked set" with the
// exported colour as base colour, the roughness file (opened linear) as roughness map and the
// detail normal file (opened linear) through a normal-bump map as bump, amount 1.
#pragma once

#include <string>
#include <vector>

#include "app/terrain_session.h"

namespace geolume {

// When files (the paths an export wrote) hold a colour file ("*_color.png") that exists, replaces
// the node's material with the baked set and returns true; the roughness and detail normal
// ("*_normal_detail.png": the mesh carries the coarse relief itself) are used when listed and
// present. Otherwise leaves the material and returns false.
bool applyBakedSet(TerrainSession& s, const std::vector<std::string>& files);

// The material the Tools rollout's bake workflow leaves after a bake to file: a physical
// material "<name> baked" with a bitmap map of the file as base colour and roughness 0.85,
// replacing the node's. False (the material left) when the file cannot be read.
bool applyBakedImage(TerrainSession& s, const std::string& file);

}  // namespace geolume
