// Opening and closing the scene of a geolume command. The terrain is created through the class
// directory from the loaded module and driven through the host's object and parameter-block
// operations; parameters are set by internal name.
#include "app/terrain_session.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/did_you_mean.h"
#include "app/material_session.h"
#include "app/plugin_loader.h"
#include "app/presets.h"
#include "app/progress_line.h"
#include "app/river_points.h"
#include "app/scatter_session.h"
#include "app/settings_file.h"
#include "common/class_ids.h"
#include "common/terrain_data_api.h"
#include "host/bitmap_tex.h"
#include "host/class_directory.h"
#include "host/core.h"
#include "host/map_files.h"
#include "host/node.h"
#include "host/param_block.h"
#include "host/scene.h"
#include "host/scene_file.h"
#include "host/shape.h"
#include "io/atomic_write.h"

namespace geolume {

namespace {

[[noreturn]] void badValue(const std::string& key, const std::string& value, const char* expected) {
  throw InputError("--set " + key + "='" + value + "': expected " + expected);
}

// "lo .. hi" as a user would type the ends.
std::string rangeText(float lo, float hi) {
  char text[96];
  std::snprintf(text, sizeof text, "%g .. %g", double(lo), double(hi));
  return text;
}

std::string rangeText(int lo, int hi) {
  return std::to_string(lo) + " .. " + std::to_string(hi);
}

// The internal names of a block's parameters, in id order.
std::vector<std::string> parameterNames(const ParamBlockDesc2& desc) {
  std::vector<std::string> names;
  for (int i = 0; i < desc.Count(); ++i) names.push_back(desc.ParamByIndex(i).name);
  return names;
}

std::string lowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The drop-down entry value names: its text in any letter case, or for a list of sizes ("2048"
// or "2048 x 2048") the size itself. -1 when it names none.
int choiceNamed(const ParamDef& def, const std::string& value) {
  const std::vector<std::string>& items = def.ui.items;
  for (size_t i = 0; i < items.size(); ++i)
    if (lowerCase(items[i]) == lowerCase(value) || items[i] == value + " x " + value) return int(i);
  return -1;
}

// What a drop-down takes besides its index: the entries by name when there are few, else where
// to find them.
std::string choiceHint(const ParamDef& def, const std::string& key) {
  const std::vector<std::string>& items = def.ui.items;
  if (items.size() > 8)
    return " or an entry's name as 'geolume params " + key.substr(0, key.find('.')) + "' lists it";
  std::string list;
  for (size_t i = 0; i < items.size(); ++i)
    list += std::string(i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + "'" + items[i] + "'";
  return " or " + list;
}

// The spline node --river makes for a terrain node.
std::string riverNodeName(const std::string& terrainName) {
  return terrainName + " river";
}

// The terrain parameter that holds the river spline.
constexpr const char* kRiverParam = "riverNode";

// The terrain object on node (the plug-in's terrain class), or null.
Object* terrainObjectOf(INode* node) {
  Object* base = node ? node->GetBaseObject() : nullptr;
  if (!base || base->ClassID() != kTerrainClassId || base->SuperClassID() != kGeomObjectClassId)
    return nullptr;
  return base;
}

// A river drawn in 0..1 (as masks and brushes take points) lands within a cell of the centre:
// the points are scene units, so say so (the river is still made as given).
void warnOfTinyRiver(const std::vector<RiverPoint>& points, const TerrainSession& s) {
  const ParamDef* size = s.params->GetDesc()->FindParam("size");
  const ParamDef* resolution = s.params->GetDesc()->FindParam("resolution");
  if (!size || !resolution) return;
  const float extent = s.params->GetFloat(size->id);
  const float cell = extent / float(std::max(s.params->GetInt(resolution->id) - 1, 1));
  for (const RiverPoint& p : points)
    if (std::fabs(p.x) > cell || std::fabs(p.y) > cell) return;
  char text[256];
  std::snprintf(text, sizeof text,
                "--river: every point lies within one cell (%g units) of the terrain's centre; the "
                "points are scene units from %g to %g, not 0..1",
                double(cell), double(-extent / 2), double(extent / 2));
  reportWarning(text);
}

void applyRiver(const std::string& polyline, TerrainSession& s) {
  if (polyline.empty()) return;
  const std::vector<RiverPoint> points = parseRiverPoints(polyline);
  warnOfTinyRiver(points, s);
  std::vector<Point3> knots;
  knots.reserve(points.size());
  for (const RiverPoint& p : points) knots.push_back({p.x, p.y, 0.0f});
  Scene& scene = theScene();
  // A river this option made before (saved in the scene) is reused, so repeated runs on one
  // scene keep one river node.
  const ParamDef* riverParam = s.params->GetDesc()->FindParam(kRiverParam);
  if (!riverParam || riverParam->type != ParamType::kNode)
    throw CommandError("the terrain has no river parameter");
  INode* river = s.params->GetINode(riverParam->id);
  auto* shape = river ? dynamic_cast<SplineShape*>(river->GetObjectRef()) : nullptr;
  if (!shape || river->GetName() != riverNodeName(s.node->GetName())) {
    shape = new SplineShape();
    river = scene.CreateObjectNode(shape, riverNodeName(s.node->GetName()));
  }
  // The points are terrain-local: the spline sits where the terrain's object does.
  river->SetNodeTM(0, s.node->GetObjTMAfterWSM(0));
  shape->setCurves({makePolyline(knots)});
  if (!s.params->SetValue(riverParam->id, 0, river))
    throw CommandError("the river spline could not be picked");
}

// --deterministic: reproducible droplets for every terrain of the scene (other nodes are left
// alone).
void makeDeterministic(const Scene& scene) {
  TerrainDataInterface* data = terrainDataInterface();
  if (!data) throw CommandError("the plug-in module publishes no terrain data");
  for (INode* node : scene.nodes()) data->setDeterministic(node, true);
}

ProgressLine& solveProgressLine() {
  static ProgressLine line("solve");
  return line;
}

}  // namespace

bool saveSceneFile(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!saveSceneToBytes(bytes, error)) return false;
  try {
    io::writeFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const io::WriteError& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

void setParameterFromText(IParamBlock2& block, const std::string& name, const std::string& value,
                          const std::string& key) {
  const ParamDef* def = block.GetDesc()->FindParam(name);
  if (!def)
    throw InputError("--set " + key + ": unknown parameter '" + name + "'" +
                     didYouMean(name, parameterNames(*block.GetDesc())));
  bool ok = false;
  switch (def->type) {
    case ParamType::kFloat: {
      float v;
      if (!parseFloat(value, v)) badValue(key, value, "a finite number");
      if (!def->inRange(v))
        badValue(key, value, ("a number in " + rangeText(def->fmin, def->fmax)).c_str());
      ok = block.SetValue(def->id, 0, v);
      break;
    }
    case ParamType::kInt: {
      int v;
      const bool number = parseInt(value, v);
      if (def->ui.control == ControlKind::kDropDown && !def->ui.items.empty()) {
        // An entry by its index, or by its name; a number out of range may still be a size.
        if (!number || !def->inRange(v)) {
          const int named = choiceNamed(*def, value);
          if (named < 0)
            throw InputError("--set " + key + "='" + value + "': expected an integer in " +
                             rangeText(def->imin, def->imax) + choiceHint(*def, key) +
                             didYouMean(value, def->ui.items));
          v = named;
        }
        ok = block.SetValue(def->id, 0, v);
        break;
      }
      if (!number) badValue(key, value, "an integer");
      if (!def->inRange(v))
        badValue(key, value, ("an integer in " + rangeText(def->imin, def->imax)).c_str());
      ok = block.SetValue(def->id, 0, v);
      break;
    }
    case ParamType::kBool: {
      bool v;
      if (!parseBool(value, v)) badValue(key, value, "true, false, on, off, 1 or 0");
      ok = block.SetValue(def->id, 0, v ? 1 : 0);
      break;
    }
    case ParamType::kColor: {
      float c[3];
      if (!parseColor(value, c)) badValue(key, value, "a colour r,g,b with each part in 0..1");
      ok = block.SetValue(def->id, 0, Color{c[0], c[1], c[2]});
      break;
    }
    case ParamType::kTexmap: {
      // A bitmap texture map reading the PNG file named; an empty value takes the map out.
      if (name.size() < 3 || name.compare(name.size() - 3, 3, "Map") != 0)
        throw InputError("--set " + key + ": this map parameter has its own option");
      Texmap* map = nullptr;
      if (!value.empty()) {
        auto* bitmap = new BitmapTex();
        std::string error;
        if (!bitmap->SetMapName(value, &error)) {
          delete bitmap;
          throw InputError("--set " + key + ": " + error);
        }
        bitmap->SetName(name);
        map = bitmap;
      }
      ok = block.SetValue(def->id, 0, map);
      if (!ok) delete map;
      break;
    }
    case ParamType::kNode:
    case ParamType::kNodeList:
      throw InputError("--set " + key + ": node parameters have their own options");
  }
  if (!ok) throw InputError("--set " + key + ": the value was refused");
}

void applySetOptions(const std::vector<std::string>& sets, TerrainSession& s) {
  for (const SetAssignment& a : parseSetAssignments(sets)) {
    if (a.group == "material" && s.materialParams) {
      setParameterFromText(*s.materialParams, a.name, a.value, a.key());
      continue;
    }
    if (a.group == "scatter" && s.scatterParams) {
      setParameterFromText(*s.scatterParams, a.name, a.value, a.key());
      continue;
    }
    if (a.group != "terrain")
      throw InputError("--set " + a.key() + ": the scene has no " + a.group + " to set");
    setParameterFromText(*s.params, a.name, a.value, a.key());
  }
}

TerrainSession openTerrainSession(const GlobalOptions& options, bool withMaterial,
                                  bool withScatter) {
  ensurePluginModule();
  // Long solves show how they go on stderr (not under --quiet).
  if (!options.quiet)
    if (TerrainDataInterface* data = terrainDataInterface())
      data->setSolveProgress(&ProgressLine::report, &solveProgressLine());
  Scene& scene = theScene();
  if (!options.scene.empty()) {
    std::string error;
    std::vector<std::string> clamped, dropped;
    if (!loadScene(options.scene, &error, &clamped, &dropped))
      throw InputError("cannot load scene '" + options.scene + "': " + error);
    const auto listed = [](const std::vector<std::string>& items) {
      std::string list;
      for (const std::string& c : items) list += (list.empty() ? "" : ", ") + c;
      return list;
    };
    if (!clamped.empty())
      reportWarning("scene '" + options.scene +
                    "': values outside their ranges were clamped: " + listed(clamped));
    if (!dropped.empty())
      reportWarning("scene '" + options.scene + "': damaged data was left out: " + listed(dropped));
    // As a host tells of missing external files: the command goes on with the maps black.
    for (const std::string& name : missingMapFiles())
      reportWarning("scene '" + options.scene + "': map file '" + name +
                    "' is neither beside the scene nor in the working folder; it shows black");
    clearMissingMapFiles();
  }
  // A settings file's values come before the --set options, so those can change them; its node
  // name gives way to --name.
  SettingsFile preset, settings;
  if (!options.preset.empty()) preset = readSettingsFile(presetPath(options.preset));
  if (!options.settings.empty()) settings = readSettingsFile(options.settings);
  const std::string name =
      options.nameGiven || settings.name.empty() ? options.name : settings.name;
  if (name.empty()) throw InputError("--name must not be empty");

  TerrainSession s;
  s.recordedExport = settings.exportOptions;
  if (INode* node = scene.GetINodeByName(name)) {
    s.terrain = terrainObjectOf(node);
    if (!s.terrain) throw InputError("node '" + name + "' is not a terrain");
    s.node = node;
  } else if (!options.scene.empty()) {
    throw InputError("scene '" + options.scene + "' has no terrain named '" + name + "'");
  } else {
    ReferenceTarget* obj = theClassDirectory().create(kGeomObjectClassId, kTerrainClassId);
    auto* object = dynamic_cast<Object*>(obj);
    if (!object) throw CommandError("the plug-in module offers no terrain class");
    s.node = scene.CreateObjectNode(object, name);
    s.terrain = terrainObjectOf(s.node);
    if (!s.terrain) throw CommandError("the plug-in's terrain class made another object");
  }
  s.params = s.terrain->GetParamBlock(0);
  if (!s.params) throw CommandError("the terrain has no parameter block");
  // A material value on the command line makes the material for any command, as the material
  // commands do, so every command checks its names and values alike.
  for (const SetAssignment& a : parseSetAssignments(options.sets))
    if (a.group == "material") withMaterial = true;
  if (withMaterial) openTerrainMaterial(s);
  if (withScatter) openTerrainScatter(s);
  // The preset first, then the settings file; their material values apply only to commands that
  // work with the material.
  for (const SettingsFile* file : {&preset, &settings}) {
    applySetOptions(file->terrainSets, s);
    if (s.materialParams) applySetOptions(file->materialSets, s);
  }
  applySetOptions(options.sets, s);
  s.river = !options.river.empty()    ? options.river
            : !settings.river.empty() ? settings.river
                                      : preset.river;
  applyRiver(s.river, s);
  if (options.deterministic || settings.deterministic) makeDeterministic(scene);
  return s;
}

void closeTerrainSession(const GlobalOptions& options) {
  solveProgressLine().finish();
  if (!options.save.empty()) {
    std::string error;
    if (!saveSceneFile(options.save, &error))
      // A write error names the file already.
      throw InputError(error.find(options.save) != std::string::npos
                           ? error
                           : "cannot save scene '" + options.save + "': " + error);
  }
  theClassDirectory().unloadAll();
}

SessionGuard::~SessionGuard() {
  solveProgressLine().finish();
  theClassDirectory().unloadAll();
}

}  // namespace geolume
