// geolume scatter --out FILE [--source FILE.obj]... [--instances FILE.json] [--viewport]: covers
// the terrain with the scene's scatter (made on the terrain when the scene has none), each
// --source an OBJ file added as a source object, and writes the merged mesh a renderer gets
// after the terrain's, inside a render (every instance at full detail, on the render surface with
// its close-up relief), or with --viewport the viewport's build, as .obj, .ply or .glb; prints
// the scatter's status text.
// --instances writes the placed instances as JSON for engines that instance the sources instead of
// merging them.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "app/mesh_output.h"
#include "app/progress_line.h"
#include "app/render_bracket.h"
#include "app/scatter_instances.h"
#include "app/scatter_looks.h"
#include "app/scatter_session.h"
#include "app/terrain_session.h"
#include "app/tools_calls.h"
#include "common/scatter_data_api.h"
#include "host/node.h"
#include "host/param_block.h"
#include "host/simple_object.h"
#include "host/view.h"
#include "io/atomic_write.h"
#include "io/mesh_file.h"

namespace geolume {

namespace {

struct ScatterOptions {
  std::string out;
  std::vector<std::string> sources;
  std::string instances;
  std::string up = "y";
  bool viewport = false;
};
ScatterOptions gScatter;

// The name of each source slot's object, empty for an empty slot.
std::vector<std::string> sourceSlotNames(const TerrainSession& s) {
  std::vector<std::string> names;
  const ParamDef* def = s.scatterParams->GetDesc()->FindParam("sources");
  const int slots = def ? s.scatterParams->Count(def->id) : 0;
  for (int i = 0; i < slots; ++i) {
    INode* n = s.scatterParams->GetINode(def->id, 0, nullptr, i);
    names.push_back(n ? n->GetName() : std::string());
  }
  return names;
}

std::string instancesJson(const TerrainSession& s, const std::vector<ScatterInstanceRecord>& list) {
  nlohmann::ordered_json j;
  j["scatter"] = s.scatterNode->GetName();
  j["terrain"] = s.node->GetName();
  nlohmann::ordered_json sources = nlohmann::ordered_json::array();
  for (const std::string& name : sourceSlotNames(s))
    sources.push_back(name.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(name));
  j["sources"] = sources;
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const ScatterInstanceRecord& r : list) {
    nlohmann::ordered_json e;
    e["object"] = r.mesh;
    e["class"] = r.rockClass < 0 ? "source" : kRockClassNames[r.rockClass];
    e[r.rockClass < 0 ? "slot" : "shape"] = r.slot;
    e["faces"] = r.faces;
    e["position"] = {r.tm[3][0], r.tm[3][1], r.tm[3][2]};
    double q[4], scale[3];
    rotationAndScale(r.tm, q, scale);
    e["rotation"] = {q[0], q[1], q[2], q[3]};
    e["scale"] = {scale[0], scale[1], scale[2]};
    out.push_back(e);
  }
  j["count"] = list.size();
  j["instances"] = out;
  return j.dump(1) + "\n";
}

ProgressLine& scatterProgressLine() {
  static ProgressLine line("scatter");
  return line;
}

int runScatter(const GlobalOptions& options) {
  io::MeshFormat format;
  if (!io::meshFormatFromPath(gScatter.out, format))
    throw InputError("unknown mesh format of '" + gScatter.out + "' (use .obj, .ply or .glb)");
  if (gScatter.up != "y" && gScatter.up != "z")
    throw InputError("--up takes y or z, not '" + gScatter.up + "'");
  if (gScatter.viewport && !gScatter.instances.empty())
    throw InputError("--instances lists a render's instances: leave out --viewport");
  SessionGuard guard;
  TerrainSession ts = openTerrainSession(options, false, true);
  for (const std::string& path : gScatter.sources) addScatterSource(ts, path);

  ScatterDataInterface* data = scatterDataInterface();
  if (!data) throw CommandError("the plug-in publishes no scatter data");
  // The terrain solves first, under its own progress line.
  static_cast<SimpleObject2*>(ts.terrain)->GetMesh(0);
  ProgressLine& line = scatterProgressLine();
  if (!options.quiet) {
    line.start();
    data->setBuildProgress(&ProgressLine::report, &line);
  }
  auto* object = static_cast<SimpleObject2*>(ts.scatter);
  std::vector<ScatterInstanceRecord> instances;
  const Mesh* mesh = nullptr;
  std::unique_ptr<Mesh> owned;
  if (gScatter.viewport) {
    // The viewport's build: every k-th instance of viewPercent, boxes with viewBoxes.
    mesh = &object->GetMesh(0);
  } else {
    // A render: the renderer takes the terrain's render mesh first (its render-detail grids,
    // when it has them, are then made), then the scatter's, every instance at full detail, all
    // while the render is under way, so the instances sit on the surface with its close-up
    // relief. The instances are placed on the same grids as the mesh.
    RenderBracket render;
    View view = rendererView();
    bool terrainDelete = false;
    Mesh* terrainMesh =
        static_cast<GeomObject*>(ts.terrain)->GetRenderMesh(0, ts.node, view, terrainDelete);
    if (terrainDelete) delete terrainMesh;
    // The instances go into --instances and name the materials of a .glb.
    const bool needInstances = !gScatter.instances.empty() || format == io::MeshFormat::kGlb;
    if (needInstances && !data->instances(ts.scatterNode, view, instances)) {
      throwIfAllocationFailed();
      throw CommandError("the scatter's instances could not be placed");
    }
    bool needDelete = false;
    Mesh* m = object->GetRenderMesh(0, ts.scatterNode, view, needDelete);
    if (needDelete) owned.reset(m);
    mesh = m;
  }
  data->setBuildProgress(nullptr, nullptr);
  line.finish();
  if (!mesh) throw CommandError("the scatter gave no mesh");
  throwIfAllocationFailed();
  const io::UpAxis up = gScatter.up == "z" ? io::UpAxis::kZ : io::UpAxis::kY;
  if (format == io::MeshFormat::kGlb && !gScatter.viewport) {
    // The file's own copy: rock faces may take their classes' material ids.
    Mesh named;
    io::GlbLooks looks;
    try {
      named = *mesh;
      looks = scatterLooks(ts.scatterNode->GetName(), sourceSlotNames(ts), instances, named);
    } catch (const std::bad_alloc&) {
      throw CommandError("out of memory: could not allocate the buffers of '" + gScatter.out + "'");
    }
    writeMeshOutput(named, gScatter.out, up, options, "scatter", looks);
  } else {
    writeMeshOutput(*mesh, gScatter.out, up, options, "scatter");
  }
  try {
    if (!gScatter.instances.empty())
      io::writeFileAtomic(gScatter.instances, instancesJson(ts, instances));
  } catch (const std::bad_alloc&) {
    throw CommandError("out of memory: could not allocate the buffers of '" + gScatter.instances +
                       "'");
  } catch (const std::runtime_error& e) {
    throw InputError(e.what());
  }
  reportProgress(options, std::get<std::string>(callTools("scatterStatus", {ts.scatterNode})));
  char summary[512];
  std::snprintf(summary, sizeof summary, "scatter mesh %d vertices, %d faces -> %s",
                mesh->numVerts(), mesh->numFaces(), gScatter.out.c_str());
  reportProgress(options, summary);
  if (!gScatter.instances.empty())
    reportProgress(options,
                   std::to_string(instances.size()) + " instances -> " + gScatter.instances);
  closeTerrainSession(options);
  return kExitOk;
}

CommandRun setupScatter(CLI::App& command) {
  command
      .add_option("--out", gScatter.out,
                  "Merged mesh to write: .obj (and .mtl beside it), .ply or .glb")
      ->required();
  command.add_option("--source", gScatter.sources,
                     "An OBJ file to scatter (repeatable; each is one source slot)");
  command.add_option("--instances", gScatter.instances,
                     "Also write the placed instances (object, position, rotation, scale, class) "
                     "as JSON");
  command.add_option("--up", gScatter.up, "Up axis of .obj and .ply files: y or z (.glb is Y up)")
      ->capture_default_str();
  command.add_flag("--viewport", gScatter.viewport,
                   "Write the viewport's build instead (viewPercent thinning, viewBoxes boxes, the "
                   "face cap)");
  command.footer(
      "Example: geolume --set scatter.count=500 scatter --source tree.obj --out scatter.glb");
  return &runScatter;
}

const CommandRegistrar kScatterRegistrar{
    "scatter", "Scatter objects and rocks on the terrain and write the merged mesh", &setupScatter};

}  // namespace

}  // namespace geolume
