// Writing a mesh the program built (the terrain's, the scatter's) to the file the user named:
// missing folders are made first, as an export makes its folder, and a long write shows the
// bytes written so far on stderr.
#pragma once

#include <cstdint>
#include <string>

#include "app/cli_common.h"
#include "io/glb_writer.h"
#include "io/up_axis.h"

class Mesh;

namespace geolume {

// Writes mesh to path (.obj with its .mtl, .ply or .glb, whole or not at all) with progress lines
// named what ("mesh: writing 120.4 MB 2.1 s") unless options.quiet; returns the file's size in
// bytes. glb names the materials and the mesh of a .glb. Throws InputError naming the path and
// the reason when it cannot be written.
uint64_t writeMeshOutput(const Mesh& mesh, const std::string& path, io::UpAxis up,
                         const GlobalOptions& options, const char* what,
                         const io::GlbLooks& glb = {});

// "12.6 MB" for a size in bytes (decimal megabytes).
std::string megabytesText(uint64_t bytes);

}  // namespace geolume
