// geolume mesh --out FILE: builds the terrain's viewport mesh the way the host asks for it
// (BuildMesh through the cached-mesh request) and writes it as .obj (with its .mtl), .ply or
// .glb; --up picks the up axis of .obj and .ply.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/cli_common.h"
#include "app/terrain_session.h"
#include "common/terrain_data_api.h"
#include "host/simple_object.h"
#include "io/mesh_file.h"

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
  // The terrain is a procedural object of the host's kind: its cached mesh, rebuilt on request.
  auto* object = static_cast<SimpleObject2*>(ts.terrain);
  const Mesh& mesh = object->GetMesh(0);
  TerrainDataInterface* data = terrainDataInterface();
  TerrainSolveFields solve;
  if (!data || !data->solveFields(ts.node, 0, solve))
    throw CommandError("the terrain's grid could not be allocated");
  try {
    io::writeMeshFile(mesh, gMesh.out, fileOptions);
  } catch (const std::runtime_error& e) {
    throw InputError(e.what());
  }
  char line[512];
  std::snprintf(line, sizeof line, "mesh %d vertices, %d faces (grid %d, %s) -> %s",
                mesh.numVerts(), mesh.numFaces(), solve.resolution, solve.device.c_str(),
                gMesh.out.c_str());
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
  command.footer("Example: geolume --set terrain.resolution=256 mesh --out terrain.glb");
  return &runMesh;
}

const CommandRegistrar kMeshRegistrar{"mesh", "Build the terrain mesh and write it to a file",
                                      &setupMesh};

}  // namespace

}  // namespace geolume
