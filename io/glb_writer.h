// Binary glTF 2.0 (.glb) of a flattened mesh: positions and smoothing-group normals (Y up),
// UVs of channel 1 (V down), linear vertex colours of channel 0, one primitive and material per
// material id.
#pragma once

#include <ostream>

#include "io/mesh_flatten.h"

namespace geolume::io {

// Throws std::runtime_error when the writer fails.
void writeGlb(const FlatMesh& flat, std::ostream& out);

}  // namespace geolume::io
