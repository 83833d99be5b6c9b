// The detail normal map: the normal of the export's height field less the surface the terrain's
// own mesh carries (its n x n grid vertices, bilinear between them). Applied in tangent space on
// that mesh, which already has the coarse relief, it adds only the relief the mesh lacks; the
// export's normal map holds the whole normal, right on a flat plane or a distant level of detail.
#pragma once

#include <cstdint>
#include <vector>

namespace geolume {

// The field (g x g grid-corner samples over the terrain's square, index column + row·g, row 0 at
// the minimum-Y edge) minus the bilinear surface of mesh (n x n vertex heights laid out the same
// way over the same square), in the field's units. Rows are shared among threads.
std::vector<float> heightAboveMesh(const std::vector<float>& field, int g,
                                   const std::vector<float>& mesh, int n);

// The g x g detail normal map (blue, green, red bytes, row 0 at the maximum-Y edge) of field over
// mesh; texel is the field's sample spacing.
std::vector<uint8_t> detailNormalMap(const std::vector<float>& field, int g,
                                     const std::vector<float>& mesh, int n, float texel);

}  // namespace geolume
