// Binary glTF 2.0 (.glb) of a flattened mesh: positions and smoothing-group normals (Y up),
// UVs of channel 1 (V down), linear vertex colours of channel 0, one primitive and material per
// material id.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "io/mesh_flatten.h"

namespace geolume::io {

// How a material id looks in a file: its name and base colour (linear RGB) with a roughness.
struct MaterialLook {
  std::string name;
  float colour[3] = {1.0f, 1.0f, 1.0f};
  float roughness = 1.0f;
};

// What a .glb names and colours: the mesh and its node, and the material of each id (an id past
// the list keeps materialName(id) and no base colour).
struct GlbLooks {
  std::string meshName = "terrain";
  std::vector<MaterialLook> materials;
};

// Throws std::runtime_error when the writer fails.
void writeGlb(const FlatMesh& flat, std::ostream& out, const GlbLooks& looks = {});

}  // namespace geolume::io
