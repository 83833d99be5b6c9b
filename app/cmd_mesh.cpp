// geolume mesh --out FILE: builds the terrain's viewport mesh the way the host asks for it
// (BuildMesh through the cached-mesh request) and writes it as .obj (with its .mtl), .ply or
// .glb; --up picks the up axis of .obj and .ply.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/cli_common.h"
#include "app/terrain_session.h"
#include "io/mesh_file.h"
#include "terrain/terrain_object.h"

namespace geolume {

namespace {

struct MeshOptions {
  std::string out;
  std::string up = "y";
  bool render = false;
};
MeshOptions gMesh;

int runMesh(const GlobalOptions& options) {
  io::MeshFormat format;
  if (!io::meshFormatFromPath(gMesh.out, format))
    throw InputError("unknown mesh format of '" + gMesh.out + "' (use .obj, .ply or .glb)");
  if (gMesh.up != "y" && gMesh.up != "z")
    throw InputError("--up takes y or z, not '" + gMesh.up + "'");
  const io::MeshFileOptions fileOptions{gMesh.up == "z" ? io::UpAxis::kZ : io::UpAxis::kY};
  if (gMesh.render) throw InputError("--render is not supported yet");
  SessionGuard guard;
  const TerrainSession ts = openTerrainSession(options);
  const Mesh& mesh = ts.terrain->GetMesh(0);
  try {
    io::writeMeshFile(mesh, gMesh.out, fileOptions);
  } catch (const std::runtime_error& e) {
    throw InputError(e.what());
  }
  char line[512];
  std::snprintf(line, sizeof line, "mesh %d vertices, %d faces (grid %d, %s) -> %s",
                mesh.numVerts(), mesh.numFaces(), ts.terrain->viewResult.resolution,
                ts.terrain->viewResult.device, gMesh.out.c_str());
  reportProgress(options, line);
  closeTerrainSession(options);
  return kExitOk;
}

CommandRun setupMesh(CLI::App& command) {
  command
      .add_option("--out", gMesh.out, "Mesh file to write: .obj (and .mtl beside it), .ply or .glb")
      ->required();
  command.add_option("--up", gMesh.up, "Up axis of .obj and .ply files: y or z (.glb is Y up)")
      ->capture_default_str();
  command.add_flag("--render", gMesh.render, "Write the render-time mesh instead");
  return &runMesh;
}

const CommandRegistrar kMeshRegistrar{"mesh", "Build the terrain mesh and write it to a file",
                                      &setupMesh};

}  // namespace

}  // namespace geolume
