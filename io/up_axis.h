// The up axis of written meshes. The host is Z up; glTF, and the readers of OBJ and PLY files,
// take Y as up. Turning +Z into +Y is a quarter turn about +X, (x, y, z) -> (x, z, -y), which keeps
// the handedness, the winding and so the outward sense of every face.
#pragma once

#include "host/geom.h"

namespace geolume::io {

enum class UpAxis { kY, kZ };

// A host point or direction in a file's axes.
constexpr Point3 toUpAxis(const Point3& p, UpAxis up) {
  return up == UpAxis::kY ? Point3(p.x, p.z, -p.y) : p;
}

}  // namespace geolume::io
