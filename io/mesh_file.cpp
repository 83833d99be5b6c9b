// Picks the writer by extension and stages its output with PendingFile; an OBJ and its .mtl are
// both staged before the .mtl and then the OBJ are renamed, so a reader never finds an OBJ
// naming materials its library does not have.
#include "io/mesh_file.h"

#include <stdexcept>

#include "io/atomic_write.h"
#include "io/glb_writer.h"
#include "io/obj_writer.h"
#include "io/ply_writer.h"

namespace geolume::io {

namespace {

// Position of the extension's dot in path; npos when the last component has none.
size_t extensionDot(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return std::string::npos;
  return dot;
}

}  // namespace

bool meshFormatFromPath(const std::string& path, MeshFormat& format) {
  const size_t dot = extensionDot(path);
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "obj")
    format = MeshFormat::kObj;
  else if (ext == "ply")
    format = MeshFormat::kPly;
  else if (ext == "glb")
    format = MeshFormat::kGlb;
  else
    return false;
  return true;
}

std::string mtlPathFor(const std::string& objPath) {
  const size_t dot = extensionDot(objPath);
  return (dot == std::string::npos ? objPath : objPath.substr(0, dot)) + ".mtl";
}

void writeMeshFile(const Mesh& mesh, const std::string& path, const MeshFileOptions& options,
                   const GlbLooks& glb) {
  MeshFormat format;
  if (!meshFormatFromPath(path, format))
    throw std::runtime_error("unknown mesh format of '" + path + "' (use .obj, .ply or .glb)");
  switch (format) {
    case MeshFormat::kObj: {
      const std::string mtl = mtlPathFor(path);
      ObjOptions obj{options.up, mtl.substr(mtl.find_last_of('/') + 1)};
      // The OBJ is staged first, so a folder that cannot take files is reported by its name.
      PendingFile file(path, [&](std::ostream& out) {
        writeCounted(
            out, [&](std::ostream& o) { writeObj(mesh, o, obj); }, options.progress,
            options.progressStep);
      });
      PendingFile library(mtl, [&](std::ostream& out) { writeMtl(mesh, out); });
      library.commit();
      file.commit();
      break;
    }
    case MeshFormat::kPly:
      writeFileAtomic(path, [&](std::ostream& out) {
        const FlatMesh flat = flattenMesh(mesh);
        writeCounted(
            out, [&](std::ostream& o) { writePly(flat, o, options.up); }, options.progress,
            options.progressStep);
      });
      break;
    case MeshFormat::kGlb:
      writeFileAtomic(path, [&](std::ostream& out) {
        const FlatMesh flat = flattenMesh(mesh);
        writeCounted(
            out, [&](std::ostream& o) { writeGlb(flat, o, glb); }, options.progress,
            options.progressStep);
      });
      break;
  }
}

}  // namespace geolume::io
