// Binary little-endian PLY of a flattened mesh: position, normal, UV (s, t) and an sRGB colour
// byte triple per vertex, and one triangle with its material index per face.
#pragma once

#include <ostream>

#include "io/mesh_flatten.h"
#include "io/up_axis.h"

namespace geolume::io {

void writePly(const FlatMesh& flat, std::ostream& out, UpAxis up = UpAxis::kY);

}  // namespace geolume::io
