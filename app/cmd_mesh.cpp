// geolume mesh --out FILE [--render [--camera X,Y,Z] [--target X,Y,Z] [--fov DEG]]: builds the
// terrain's viewport mesh the way the host asks for it (BuildMesh through the cached-mesh
// request), or with --render the mesh a renderer gets inside a render (pre-render notification,
// GetRenderMesh through the renderer's view, post-render), and writes it as .obj (with its
// .mtl), .ply or .glb; --up picks the up axis of .obj and .ply. With --camera the view carries a
// camera at that world point looking at --target, so the terrain meshes its camera grid when
// "adaptive" is on.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/cli_common.h"
#include "app/mesh_output.h"
#include "app/render_bracket.h"
#include "app/terrain_session.h"
#include "common/terrain_data_api.h"
#include "host/core.h"
#include "host/object.h"
#include "host/simple_object.h"
#include "host/view.h"
#include "io/mesh_file.h"

namespace geolume {

namespace {

struct MeshOptions {
  std::string out;
  std::string up = "y";
  bool render = false;
  std::string camera;
  std::string target;
  float fovDegrees = 45.0f;
};
MeshOptions gMesh;

Point3 pointOption(const std::string& text, const char* option) {
  float v[3];
  if (!parseVector3(text, v))
    throw InputError(std::string(option) + " '" + text + "': expected X,Y,Z (finite numbers)");
  return {v[0], v[1], v[2]};
}

// The renderer's view: a camera from --camera and --target, or none (identity).
View renderView(const CLI::App& command) {
  View view = rendererView();
  const bool camera = command.count("--camera") > 0;
  if (!camera && (command.count("--target") > 0 || command.count("--fov") > 0))
    throw InputError("--target and --fov need --camera");
  if (!camera) return view;
  const Point3 eye = pointOption(gMesh.camera, "--camera");
  const Point3 target = command.count("--target") > 0 ? pointOption(gMesh.target, "--target")
                                                      : Point3(0.0f, 0.0f, 0.0f);
  if (Length(target - eye) <= 0.0f) throw InputError("--camera and --target must differ");
  if (!(gMesh.fovDegrees > 0.0f && gMesh.fovDegrees < 180.0f))
    throw InputError("--fov must lie between 0 and 180 degrees");
  view.fov = gMesh.fovDegrees * 3.14159265f / 180.0f;
  view.worldToView = Inverse(lookAtTransform(eye, target));
  return view;
}

const CLI::App* gCommand = nullptr;

int runMesh(const GlobalOptions& options) {
  io::MeshFormat format;
  if (!io::meshFormatFromPath(gMesh.out, format))
    throw InputError("unknown mesh format of '" + gMesh.out + "' (use .obj, .ply or .glb)");
  if (gMesh.up != "y" && gMesh.up != "z")
    throw InputError("--up takes y or z, not '" + gMesh.up + "'");
  if (!gMesh.render &&
      (gCommand->count("--camera") || gCommand->count("--target") || gCommand->count("--fov")))
    throw InputError("--camera, --target and --fov need --render");
  View view = renderView(*gCommand);
  SessionGuard guard;
  const TerrainSession ts = openTerrainSession(options);
  // The terrain is a procedural object of the host's kind: its cached mesh, rebuilt on request.
  auto* object = static_cast<SimpleObject2*>(ts.terrain);
  const Mesh* mesh = &object->GetMesh(0);
  std::unique_ptr<Mesh> owned;
  if (gMesh.render) {
    RenderBracket render;
    bool needDelete = false;
    Mesh* m = object->GetRenderMesh(0, ts.node, view, needDelete);
    if (!m) throw CommandError("the terrain gave no render mesh");
    if (needDelete) owned.reset(m);
    mesh = m;
  }
  TerrainDataInterface* data = terrainDataInterface();
  TerrainSolveFields solve;
  throwIfAllocationFailed();
  if (!data || !data->solveFields(ts.node, 0, solve))
    throw CommandError("the terrain's grid could not be allocated");
  const uint64_t bytes = writeMeshOutput(
      *mesh, gMesh.out, gMesh.up == "z" ? io::UpAxis::kZ : io::UpAxis::kY, options, "mesh");
  char line[640];
  if (gMesh.render) {
    TerrainStatusFields status;
    char grid[96] = "the viewport mesh: render detail off or its grid not finer";
    if (owned && data->statusFields(ts.node, status))
      std::snprintf(grid, sizeof grid, "%d vertices a side, detail solve %.0f ms",
                    status.renderGrid, status.renderMs);
    std::snprintf(line, sizeof line, "render mesh %d vertices, %d faces (%s) -> %s (%s)",
                  mesh->numVerts(), mesh->numFaces(), grid, gMesh.out.c_str(),
                  megabytesText(bytes).c_str());
  } else {
    std::snprintf(line, sizeof line, "mesh %d vertices, %d faces (grid %d, %s) -> %s (%s)",
                  mesh->numVerts(), mesh->numFaces(), solve.resolution, solve.device.c_str(),
                  gMesh.out.c_str(), megabytesText(bytes).c_str());
  }
  reportProgress(options, line);
  closeTerrainSession(options);
  return kExitOk;
}

CommandRun setupMesh(CLI::App& command) {
  gCommand = &command;
  command
      .add_option("--out", gMesh.out, "Mesh file to write: .obj (and .mtl beside it), .ply or .glb")
      ->required();
  command.add_option("--up", gMesh.up, "Up axis of .obj and .ply files: y or z (.glb is Y up)")
      ->capture_default_str();
  command.add_flag("--render", gMesh.render, "Write the render-time mesh instead");
  command.add_option("--camera", gMesh.camera, "Render camera position X,Y,Z (world)");
  command.add_option("--target", gMesh.target, "Point the camera looks at, X,Y,Z (default 0,0,0)");
  command.add_option("--fov", gMesh.fovDegrees, "Camera field of view in degrees (default 45)");
  command.footer(
      "Example: geolume --set terrain.resolution=256 --set terrain.renderDetail=on mesh --render "
      "--camera 0,-600,200 --out terrain.glb");
  return &runMesh;
}

const CommandRegistrar kMeshRegistrar{"mesh", "Build the terrain mesh and write it to a file",
                                      &setupMesh};

}  // namespace

}  // namespace geolume
