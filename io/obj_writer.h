// Wavefront OBJ and its material library: positions per geometry vertex, UVs of channel 1 per map
// vertex, smoothing-group normals (one per vertex and smoothing class), faces v/vt/vn grouped by
// material id, each group naming its material of the .mtl file beside it.
#pragma once

#include <ostream>
#include <string>

#include "host/mesh.h"
#include "io/up_axis.h"

namespace geolume::io {

struct ObjOptions {
  UpAxis up = UpAxis::kY;
  std::string mtllib;  // the .mtl file's name as the OBJ refers to it; none when empty
};

// Throws std::runtime_error for a face that names a vertex the mesh does not have.
void writeObj(const Mesh& mesh, std::ostream& out, const ObjOptions& options = {});

// One material per material id the faces use, named as writeObj's usemtl lines name them. Its
// diffuse colour is the mean vertex colour (channel 0, linear) over the material's face corners,
// or 0.8 grey without colours.
void writeMtl(const Mesh& mesh, std::ostream& out);

}  // namespace geolume::io
