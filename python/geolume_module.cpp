// geolume: the Python module. A host application like the program: it loads the plug-in into the
// stand-in host in this process and drives a terrain node through the same session code, so
// parameters, messages and results are the program's. The solve's arrays are numpy views of the
// plug-in's own buffers, each holding the plug-in's owner of them; long calls release the GIL.
#include <omp.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/brush_stamp.h"
#include "app/brush_values.h"
#include "app/cli_common.h"
#include "app/engine_export.h"
#include "app/engine_profiles.h"
#include "app/export_report.h"
#include "app/material_preview.h"
#include "app/material_session.h"
#include "app/param_listing.h"
#include "app/param_values.h"
#include "app/scatter_instances.h"
#include "app/scatter_session.h"
#include "app/terrain_session.h"
#include "common/scatter_data_api.h"
#include "common/terrain_data_api.h"
#include "host/hold.h"
#include "host/node.h"
#include "host/param_block.h"
#include "host/progress.h"
#include "host/simple_object.h"
#include "host/texmap.h"
#include "host/view.h"
#include "io/export_names.h"
#include "io/mesh_flatten.h"
#include "python/module_session.h"

namespace py = pybind11;

namespace geolume::python {

namespace {

// A Python value as the text --set takes: booleans true/false, integers and floats as numbers
// (a float's repr reads back as the same double), three numbers as a colour r,g,b, text as it is.
std::string valueText(const std::string& key, py::handle v) {
  if (PyBool_Check(v.ptr())) return v.cast<bool>() ? "true" : "false";
  if (PyIndex_Check(v.ptr())) return py::str(py::int_(py::reinterpret_borrow<py::object>(v)));
  if (PyFloat_Check(v.ptr()) || PyNumber_Check(v.ptr()))
    return py::repr(py::float_(py::reinterpret_borrow<py::object>(v)));
  if (py::isinstance<py::str>(v)) return v.cast<std::string>();
  if (PySequence_Check(v.ptr()) && py::len(v) == 3) {
    std::string text;
    for (py::handle part : py::reinterpret_borrow<py::sequence>(v))
      text += (text.empty() ? "" : ",") + valueText(key, part);
    return text;
  }
  throw InputError("--set " + key + ": expected a number, a boolean, a colour (r, g, b) or text");
}

std::vector<std::string> setsOf(const std::string& group, const py::kwargs& values) {
  std::vector<std::string> sets;
  for (auto item : values) {
    const std::string key = group + "." + py::str(item.first).cast<std::string>();
    sets.push_back(key + "=" + valueText(key, item.second));
  }
  return sets;
}

py::object fromJson(const nlohmann::ordered_json& j) {
  return py::module_::import("json").attr("loads")(j.dump());
}

// One owner for the arrays of a result: a capsule holding a copy of the plug-in's owner.
py::capsule ownerCapsule(std::shared_ptr<const void> owner) {
  auto* held = new std::shared_ptr<const void>(std::move(owner));
  return py::capsule(held, [](void* p) { delete static_cast<std::shared_ptr<const void>*>(p); });
}

// A read-only array over data (no copy) kept alive by base.
template <typename T>
py::array view(const T* data, std::vector<py::ssize_t> shape, std::vector<py::ssize_t> strides,
               const py::capsule& base) {
  py::array a(py::dtype::of<T>(), std::move(shape), std::move(strides), data, base);
  a.attr("setflags")(py::arg("write") = false);
  return a;
}

template <typename T>
py::array grid(const T* data, int n, const py::capsule& base) {
  return view(data, {n, n}, {py::ssize_t(sizeof(T)) * n, py::ssize_t(sizeof(T))}, base);
}

// The OpenMP team of a call: threads when given (the program's --threads), restored after.
class ThreadCount {
 public:
  explicit ThreadCount(const std::optional<int>& threads) : saved_(omp_get_max_threads()) {
    if (!threads) return;
    if (*threads < 1 || *threads > maxThreadCount())
      throw InputError("threads must be 1 .. " + std::to_string(maxThreadCount()));
    omp_set_num_threads(*threads);
  }
  ~ThreadCount() { omp_set_num_threads(saved_); }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;

 private:
  int saved_;
};

// A Python progress callable called from the plug-in's reports on the calling thread (the GIL
// taken for it). An exception it raises, or Ctrl-C, is kept and raised when the call returns.
struct ProgressCalls {
  explicit ProgressCalls(py::object fn) : callable(std::move(fn)) {}
  py::object callable;
  std::optional<py::error_already_set> error;
  bool interrupted = false;

  // With the GIL held: calls the callable and looks for Ctrl-C; true to go on.
  bool call(const char* stage, int done, int total) {
    if (error || interrupted) return false;
    try {
      if (!callable.is_none()) callable(stage, done, total);
    } catch (py::error_already_set& e) {
      error = std::move(e);
      return false;
    }
    if (PyErr_CheckSignals() != 0) {
      // Python's handler raised KeyboardInterrupt; raised again once the call is done.
      PyErr_Clear();
      interrupted = true;
      return false;
    }
    return true;
  }

  static void report(void* user, const char* stage, int done, int total) {
    py::gil_scoped_acquire gil;
    static_cast<ProgressCalls*>(user)->call(stage, done, total);
  }

  void raiseIfStopped() {
    if (error) throw *error;
    if (interrupted || PyErr_CheckSignals() != 0) {
      if (!PyErr_Occurred()) PyErr_SetNone(PyExc_KeyboardInterrupt);
      throw py::error_already_set();
    }
  }
};

// The host's progress bar shown through a Python callable: Ctrl-C presses its cancel button, as
// it does in the program.
class PythonProgressBar : public ProgressDisplay {
 public:
  explicit PythonProgressBar(ProgressCalls& calls) : calls_(calls) {
    theProgressBar().setDisplay(this);
  }
  ~PythonProgressBar() override { theProgressBar().setDisplay(nullptr); }
  PythonProgressBar(const PythonProgressBar&) = delete;
  PythonProgressBar& operator=(const PythonProgressBar&) = delete;

  void started(const std::string& title) override { title_ = title; }
  void updated(int percent, const std::string& caption) override {
    py::gil_scoped_acquire gil;
    if (!calls_.call((caption.empty() ? title_ : caption).c_str(), percent, 100))
      theProgressBar().SetCancel(true);
  }
  void ended() override {}

 private:
  ProgressCalls& calls_;
  std::string title_;
};

// A host mesh as arrays: vertices (n, 3), faces (m, 3), normals, uv (channel 1), colors
// (channel 0) and materials, over one flattened copy they keep alive.
py::dict meshArrays(const Mesh& mesh) {
  auto flat = std::make_shared<io::FlatMesh>(io::flattenMesh(mesh));
  const py::ssize_t nv = py::ssize_t(flat->positions.size());
  const py::ssize_t nf = py::ssize_t(flat->materials.size());
  constexpr py::ssize_t kPoint = sizeof(Point3), kFloat = sizeof(float);
  static_assert(sizeof(Point3) == 3 * sizeof(float));
  const py::capsule base = ownerCapsule(flat);
  py::dict out;
  out["vertices"] = view(&flat->positions.data()->x, {nv, 3}, {kPoint, kFloat}, base);
  out["faces"] = view(flat->indices.data(), {nf, 3}, {3 * py::ssize_t(sizeof(uint32_t)), 4}, base);
  out["normals"] = view(&flat->normals.data()->x, {nv, 3}, {kPoint, kFloat}, base);
  out["uv"] =
      view(&flat->uvs.data()->x, {py::ssize_t(flat->uvs.size()), 2}, {kPoint, kFloat}, base);
  out["colors"] = view(&flat->colours.data()->x, {py::ssize_t(flat->colours.size()), 3},
                       {kPoint, kFloat}, base);
  out["materials"] = view(flat->materials.data(), {nf}, {py::ssize_t(sizeof(uint16_t))}, base);
  return out;
}

class Terrain {
 public:
  explicit Terrain(const py::kwargs& params) : s_(openTerrain(setsOf("terrain", params))) {}
  explicit Terrain(TerrainSession s) : s_(std::move(s)) {}
  ~Terrain() { closeTerrain(s_); }
  Terrain(const Terrain&) = delete;
  Terrain& operator=(const Terrain&) = delete;

  std::string name() { return node()->GetName(); }

  void set(const py::kwargs& params) {
    node();
    applySetOptions(setsOf("terrain", params), s_);
  }

  py::object values() {
    node();
    return fromJson(parameterValues(*s_.params));
  }

  py::dict solve(std::optional<int> threads, bool deterministic, py::object progress,
                 int renderResolution) {
    TerrainDataInterface* data = dataInterface();
    if (renderResolution < 0 || renderResolution > 4096)
      throw InputError("render_resolution must be 0..4096");
    INode* n = node();
    data->setDeterministic(n, deterministic);
    ThreadCount team(threads);
    // Reports only for a callable: each one takes the GIL, which costs the solve time.
    ProgressCalls calls(std::move(progress));
    if (!calls.callable.is_none()) data->setSolveProgress(&ProgressCalls::report, &calls);
    TerrainSolveFields f;
    bool ok = false;
    {
      py::gil_scoped_release release;
      ok = data->solveHeld(n, renderResolution, f);
    }
    data->setSolveProgress(nullptr, nullptr);
    calls.raiseIfStopped();
    if (!ok) throw CommandError("the grid could not be allocated");

    const py::capsule base = ownerCapsule(f.owner);
    const int r = f.resolution;
    py::dict out;
    out["resolution"] = r;
    out["device"] = f.device;
    out["onGpu"] = f.onGpu;
    out["solveMs"] = f.solveMs;
    char key[32];
    std::snprintf(key, sizeof key, "0x%016llx", static_cast<unsigned long long>(f.solveKey));
    out["solveKey"] = key;
    out["size"] = f.size;
    out["threads"] = omp_get_max_threads();
    out["height"] = grid(f.height, r, base);
    out["waterSum"] = grid(f.waterSum, r, base);
    out["heightChange"] = grid(f.heightChange, r, base);
    out["riverMask"] = grid(f.riverMask, r, base);
    out["dropFlow"] = grid(f.dropFlow, r, base);
    py::dict masks;
    masks["wetness"] = grid(f.wetness, r, base);
    masks["deposition"] = grid(f.deposition, r, base);
    masks["flow"] = grid(f.flow, r, base);
    masks["cavity"] = grid(f.cavity, r, base);
    masks["ridges"] = grid(f.ridges, r, base);
    masks["talus"] = grid(f.talus, r, base);
    out["masks"] = masks;
    // Where the plug-in keeps the fields: the arrays' data pointers are these (no copy).
    py::dict addresses;
    const float* const buffers[] = {f.height,   f.waterSum, f.heightChange, f.riverMask,
                                    f.dropFlow, f.wetness,  f.deposition,   f.flow,
                                    f.cavity,   f.ridges,   f.talus};
    const char* const names[] = {"height",   "waterSum", "heightChange", "riverMask",
                                 "dropFlow", "wetness",  "deposition",   "flow",
                                 "cavity",   "ridges",   "talus"};
    for (size_t i = 0; i < std::size(buffers); ++i)
      addresses[names[i]] = reinterpret_cast<uintptr_t>(buffers[i]);
    out["buffers"] = addresses;
    return out;
  }

  py::dict mesh() {
    node();
    const Mesh* m = nullptr;
    {
      py::gil_scoped_release release;
      m = &static_cast<SimpleObject2*>(s_.terrain)->GetMesh(0);
    }
    return meshArrays(*m);
  }

  py::object material(const py::kwargs& params) {
    openMaterial();
    applySetOptions(setsOf("material", params), s_);
    return fromJson(parameterValues(*s_.materialParams));
  }

  py::dict shade(float u, float v) {
    Texmap* map = updatedMaterial();
    const MaterialSample c = shadeMaterial(map, u, v);
    py::dict out;
    out["r"] = c.r;
    out["g"] = c.g;
    out["b"] = c.b;
    out["mono"] = c.mono;
    return out;
  }

  py::array preview(int size, bool flat) {
    if (size < 1 || size > 16384) throw InputError("size must be 1..16384");
    Texmap* map = updatedMaterial();
    auto pixels = std::make_shared<std::vector<uint8_t>>();
    {
      py::gil_scoped_release release;
      const std::vector<float> shade = flat ? std::vector<float>() : previewShadeFactors(s_, size);
      *pixels = materialPreviewPixels(map, size, shade);
    }
    return view(pixels->data(), {size, size, 3}, {3 * py::ssize_t(size), 3, 1},
                ownerCapsule(pixels));
  }

  py::object exportSet(const std::string& folder, const std::string& profile, bool exr, int tiles,
                       double unitScale, py::object progress) {
    if (!profile.empty() && !findEngineProfile(profile))
      throw InputError("no profile '" + profile + "' (" + engineProfileNames() + ")");
    if (tiles != 0 && (tiles < 2 || tiles > 16)) throw InputError("tiles must be 0 or 2..16");
    if (!(unitScale > 0.0)) throw InputError("unit_scale must be positive");
    if (folder.empty()) throw InputError("the export needs a folder name");
    openMaterial();
    ProgressCalls calls(std::move(progress));
    std::string report;
    {
      PythonProgressBar bar(calls);
      py::gil_scoped_release release;
      report = exportTextureSet(s_, folder);
    }
    calls.raiseIfStopped();
    switch (exportOutcome(report)) {
      case ExportOutcome::kRefused: {
        const std::string head = exportReportHead(report);
        throw InputError(head.substr(head.find(' ') + 1));
      }
      case ExportOutcome::kCancelled:
        throw CommandError("the export was cancelled");
      case ExportOutcome::kWriteFailed:
        throw CommandError("some files could not be written: " + exportReportHead(report));
      case ExportOutcome::kOk:
        break;
    }
    EngineExportOptions engine;
    engine.profile = profile;
    engine.exr = exr;
    engine.tiles = tiles;
    engine.unitScale = unitScale;
    {
      py::gil_scoped_release release;
      // The baked set is not made the terrain's material here (exportApply is the program's
      // saved scene's): this terrain keeps its material and the settings given to it.
      ExportSummary summary;
      if (ExportHeightsInterface* heights = exportHeightsInterface())
        heights->lastExport(node(), summary);
      std::vector<std::string> files = summary.files;
      writeEngineOutputs(s_, folder, summary, engine, files);
    }
    std::ifstream manifest(io::filePrefix(folder, node()->GetName()) + "manifest.json");
    std::stringstream text;
    text << manifest.rdbuf();
    return py::module_::import("json").attr("loads")(text.str());
  }

  py::dict scatter(const std::optional<std::vector<std::string>>& sources,
                   const py::kwargs& params) {
    node();
    if (!s_.scatter) openTerrainScatter(s_);
    if (sources) {
      clearScatterSources(s_);
      for (const std::string& path : *sources) addScatterSource(s_, path);
    }
    applySetOptions(setsOf("scatter", params), s_);
    ScatterDataInterface* data = scatterDataInterface();
    if (!data) throw CommandError("the plug-in publishes no scatter data");
    std::vector<ScatterInstanceRecord> list;
    std::vector<Mesh> rocks;
    bool ok = false;
    {
      py::gil_scoped_release release;
      // As a renderer builds them: the terrain's render mesh first (its render-detail grids,
      // which the rocks follow), then the instances on the same grids.
      View view;
      bool terrainDelete = false;
      Mesh* terrainMesh =
          static_cast<GeomObject*>(s_.terrain)->GetRenderMesh(0, s_.node, view, terrainDelete);
      if (terrainDelete) delete terrainMesh;
      ok = data->instances(s_.scatterNode, view, list) && data->rockMeshes(s_.scatterNode, rocks);
    }
    if (!ok) throw CommandError("the scatter's instances could not be placed");
    const py::ssize_t n = py::ssize_t(list.size());
    py::array_t<int32_t> mesh(n), cls(n), slot(n);
    py::array_t<float> position({n, py::ssize_t(3)});
    py::array_t<double> rotation({n, py::ssize_t(4)}), scale({n, py::ssize_t(3)});
    for (py::ssize_t i = 0; i < n; ++i) {
      const ScatterInstanceRecord& r = list[size_t(i)];
      mesh.mutable_at(i) = r.mesh;
      cls.mutable_at(i) = r.rockClass;
      slot.mutable_at(i) = r.slot;
      for (int k = 0; k < 3; ++k) position.mutable_at(i, k) = r.tm[3][k];
      double q[4], sc[3];
      rotationAndScale(r.tm, q, sc);
      for (int k = 0; k < 4; ++k) rotation.mutable_at(i, k) = q[k];
      for (int k = 0; k < 3; ++k) scale.mutable_at(i, k) = sc[k];
    }
    py::dict instances;
    instances["mesh"] = mesh;
    instances["class"] = cls;
    instances["slot"] = slot;
    instances["position"] = position;
    instances["rotation"] = rotation;
    instances["scale"] = scale;
    py::list rockMeshes;
    for (const Mesh& m : rocks) rockMeshes.append(meshArrays(m));
    py::dict out;
    out["instances"] = instances;
    out["rocks"] = rockMeshes;
    out["classes"] =
        std::vector<std::string>(std::begin(kRockClassNames), std::end(kRockClassNames));
    out["sources"] =
        py::int_(s_.scatterParams->Count(s_.scatterParams->GetDesc()->FindParam("sources")->id));
    return out;
  }

  void paint(int layer, float u, float v, float radius, float strength) {
    node();
    parseBrushLayer(std::to_string(layer), "layer");
    // The terrain's own ranges, with the program's messages.
    parseBrushRadius(*s_.params, valueText("radius", py::float_(radius)), "radius");
    parseBrushStrength(*s_.params, valueText("strength", py::float_(strength)), "strength");
    py::gil_scoped_release release;
    paintStamp(s_, layer, u, v, radius, strength);
  }

  bool sculpt(const std::string& mode, float u, float v, float radius, float strength) {
    node();
    const BrushModeChoice choice = parseBrushMode(mode, false, "mode");
    parseBrushRadius(*s_.params, valueText("radius", py::float_(radius)), "radius");
    parseBrushStrength(*s_.params, valueText("strength", py::float_(strength)), "strength");
    py::gil_scoped_release release;
    return sculptStamp(s_, choice, u, v, radius, strength);
  }

  void save(const std::string& path) {
    node();
    std::string error;
    if (!saveSceneFile(path, &error))
      throw InputError("cannot save scene '" + path + "': " + error);
  }

 private:
  INode* node() {
    if (!inScene(s_.node))
      throw CommandError("this terrain is no longer in the scene (another scene was loaded)");
    return s_.node;
  }

  TerrainDataInterface* dataInterface() {
    TerrainDataInterface* data = terrainDataInterface();
    if (!data) throw CommandError("the plug-in module publishes no terrain data");
    return data;
  }

  void openMaterial() {
    node();
    if (!s_.material) openTerrainMaterial(s_);
  }

  // The material after the terrain rebuilt, updated as a render would.
  Texmap* updatedMaterial() {
    openMaterial();
    py::gil_scoped_release release;
    static_cast<SimpleObject2*>(s_.terrain)->GetMesh(0);
    Interval valid = Interval::Forever();
    s_.material->Update(0, valid);
    return s_.material;
  }

  TerrainSession s_;
};

py::list paramTable(const std::string& group) {
  ensurePlugin();
  for (const ParamClass& cls : paramClasses()) {
    if (group != cls.group) continue;
    py::list rows;
    for (const ParamListing& p : listParameters(cls)) {
      py::dict row;
      row["id"] = p.id;
      row["name"] = p.name;
      row["type"] = p.type;
      row["default"] = p.defaultText;
      row["range"] = p.rangeText;
      row["step"] = p.stepText;
      row["choices"] = p.choices;
      row["numeric"] = p.numeric;
      if (p.numeric) {
        row["defaultValue"] = p.defaultValue;
        row["min"] = p.minValue;
        row["max"] = p.maxValue;
        row["stepValue"] = p.step;
      }
      row["label"] = p.label;
      row["rollout"] = p.rollout;
      row["group"] = p.group;
      row["effect"] = p.effect;
      rows.append(row);
    }
    return rows;
  }
  throw InputError("params: no class '" + group + "' (use terrain, material or scatter)");
}

std::unique_ptr<Terrain> loadTerrain(const std::string& path, const std::string& name) {
  ensurePlugin();
  GlobalOptions options;
  options.quiet = true;
  options.scene = path;
  options.name = name;
  options.nameGiven = true;
  return std::make_unique<Terrain>(openTerrainSession(options));
}

}  // namespace

}  // namespace geolume::python

PYBIND11_MODULE(geolume, m) {
  using namespace geolume::python;
  using geolume::CommandError;
  using geolume::InputError;
  m.doc() =
      "Procedural eroded terrain (Orvashel Geolume) in Python: the plug-in runs in this process, "
      "with the parameters, messages and results of the geolume program.";
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const InputError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const CommandError& e) {
      PyErr_SetString(PyExc_RuntimeError, e.what());
    }
  });

  m.def("params", &paramTable, py::arg("group") = "terrain",
        "The parameter table of a class ('terrain', 'material' or 'scatter') as `geolume params` "
        "lists it: one dict per parameter (name, type, default, range, label, rollout, group, "
        "effect, ...).");
  m.def("load", &loadTerrain, py::arg("path"), py::arg("name") = "Terrain",
        "Replaces the scene with a scene file and returns its terrain named name. Terrains made "
        "before belong to the old scene and refuse further calls.");

  m.def(
      "profiles",
      [] {
        // engineProfileNames lists them for messages: "a, b, c".
        std::vector<std::string> names;
        const std::string text = geolume::engineProfileNames();
        for (size_t start = 0; start < text.size();) {
          const size_t comma = std::min(text.find(", ", start), text.size());
          names.push_back(text.substr(start, comma - start));
          start = comma + 2;
        }
        return names;
      },
      "The engine profiles export takes (profile=...).");
  m.def(
      "undo",
      [] {
        if (!theHold().Undo()) throw CommandError("nothing to undo");
      },
      "Takes back the last edit (a paint or sculpt stamp) of this process's scene.");
  m.def(
      "redo",
      [] {
        if (!theHold().Redo()) throw CommandError("nothing to redo");
      },
      "Puts back the last edit undo took back.");
  m.def(
      "cancel", [] { theProgressBar().SetCancel(true); },
      "Presses the cancel button of the export running on another thread (as Ctrl-C does on "
      "the thread that runs it): it stops after its current step.");

  py::class_<Terrain>(m, "Terrain",
                      "A terrain node in this process's scene.\n\n"
                      "Terrain(**params) makes one with parameters by their internal names, e.g. "
                      "Terrain(resolution=128, seed=7, erosionIters=120). A value outside its "
                      "range raises ValueError with the program's message.")
      .def(py::init<const py::kwargs&>())
      .def_property_readonly("name", &Terrain::name, "The terrain node's name.")
      .def_property_readonly_static(
          "params", [](py::object) { return paramTable("terrain"); },
          "The terrain's parameter table (a list of dicts), as `geolume params terrain`.")
      .def("set", &Terrain::set, "Sets terrain parameters by internal name (as --set does).")
      .def("values", &Terrain::values, "The terrain's parameter values by internal name.")
      .def("solve", &Terrain::solve, py::arg("threads") = py::none(),
           py::arg("deterministic") = false, py::arg("progress") = py::none(),
           py::arg("render_resolution") = 0,
           "Rebuilds the terrain when out of date and returns its solve: resolution, device, "
           "onGpu, solveMs, solveKey, size, threads, buffers (the plug-in's addresses of the "
           "arrays) and the N x N float32 arrays height, "
           "waterSum, heightChange, riverMask, dropFlow (cell units) and masks (wetness, "
           "deposition, flow, cavity, ridges, talus, 0..1), indexed [y, x]. The arrays are "
           "read-only views of the plug-in's buffers (no copy) and keep them alive. threads sets "
           "the OpenMP team, deterministic gives reproducible droplets, progress(stage, done, "
           "total) is called as the solve goes; render_resolution M refines to M cells a side. "
           "The GIL is released while it solves; Ctrl-C raises KeyboardInterrupt afterwards.")
      .def("mesh", &Terrain::mesh,
           "The viewport mesh: vertices (n, 3, scene units, Z up), faces (m, 3), normals, uv "
           "(channel 1), colors (vertex colours, linear) and materials (per face: 0 top, 1 cap).")
      .def("material", &Terrain::material,
           "Makes the terrain material when there is none, sets its parameters by internal name "
           "(a *Map parameter takes a PNG file name) and returns its values.")
      .def("shade", &Terrain::shade, py::arg("u"), py::arg("v"),
           "The material at terrain coordinates (u, v): dict r, g, b, mono (linear).")
      .def("preview", &Terrain::preview, py::arg("size") = 256, py::arg("flat") = false,
           "The material's colour over the terrain as `geolume preview` draws it: (size, size, 3) "
           "uint8 sRGB, row 0 at max Y, hillshaded unless flat.")
      .def("export", &Terrain::exportSet, py::arg("folder"), py::arg("profile") = "",
           py::arg("exr") = false, py::arg("tiles") = 0,
           py::arg("unit_scale") = geolume::kDefaultUnitScale, py::arg("progress") = py::none(),
           "Exports the texture set into folder (as `geolume export`) and returns its manifest "
           "as a dict. progress(caption, percent, 100) follows it; Ctrl-C cancels it after the "
           "current step and raises KeyboardInterrupt; a refused export raises ValueError. The "
           "terrain keeps its own material (exportApply is for the program's saved scenes).")
      .def("scatter", &Terrain::scatter, py::arg("sources") = py::none(),
           "Covers the terrain with its scatter (made on the first call), sets scatter "
           "parameters by internal name and places it as a render does. sources, when given, "
           "replace the source objects (OBJ files). Returns instances (arrays mesh, class: -1 a "
           "source or 0 boulder, 1 stone, 2 gravel, slot, position (n, 3), rotation (n, 4) "
           "quaternion x, y, z, w, scale (n, 3); terrain-local, scene units), rocks (the rock "
           "meshes, indexed by mesh - sources), classes and sources.")
      .def("paint", &Terrain::paint, py::arg("layer"), py::arg("u"), py::arg("v"),
           py::arg("radius"), py::arg("strength"),
           "One paint stamp (as `geolume paint`): layer 0 erases, 1..8 paint, at terrain "
           "coordinates (u, v) with radius in scene units; one undo step.")
      .def("sculpt", &Terrain::sculpt, py::arg("mode"), py::arg("u"), py::arg("v"),
           py::arg("radius"), py::arg("strength"),
           "One sculpt stamp with the viewport brush (as `geolume sculpt`): mode raise, lower, "
           "smooth or flatten at terrain coordinates (u, v) with radius in scene units; one "
           "undo step. Returns False when the brush missed the terrain (nothing was sculpted).")
      .def("save", &Terrain::save, py::arg("path"),
           "Saves the scene (every terrain of this process) to path, whole or not at all.");
}
