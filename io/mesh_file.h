// Mesh files by extension: .obj (with its .mtl beside it), .ply and .glb, each written whole or
// not at all through the atomic write helper.
#pragma once

#include <string>

#include "host/mesh.h"
#include "io/counting_stream.h"
#include "io/glb_writer.h"
#include "io/up_axis.h"

namespace geolume::io {

enum class MeshFormat { kObj, kPly, kGlb };

// The format named by the file's extension (.obj, .ply, .glb, any letter case); false for others.
bool meshFormatFromPath(const std::string& path, MeshFormat& format);

// The material library of an OBJ file: the same path with the extension .mtl.
std::string mtlPathFor(const std::string& objPath);

struct MeshFileOptions {
  UpAxis up = UpAxis::kY;  // .obj and .ply; a .glb is Y up by the format's definition
  // Told the bytes of the mesh file written so far every progressStep bytes, then the total.
  ByteProgress progress = {};
  uint64_t progressStep = uint64_t(4) << 20;
};

// Writes mesh to path in the format its extension names; an OBJ's .mtl is replaced with it
// (both are complete before either is renamed into place). Throws WriteError for a file that
// cannot be written and std::runtime_error for an unknown extension or a broken mesh, leaving
// the old files as they were.
// A .glb takes its mesh's name and its materials' names and colours from glb.
void writeMeshFile(const Mesh& mesh, const std::string& path, const MeshFileOptions& options = {},
                   const GlbLooks& glb = {});

}  // namespace geolume::io
