// The file is parsed whole with nlohmann::json after a scan of its nesting depth (the parser and
// the value's destructor recurse per level); the values become --set texts through the one
// conversion the manifest's parameter lists are written with (app/param_values.h).
#include "app/settings_file.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/cli_common.h"
#include "app/engine_export.h"
#include "app/engine_profiles.h"
#include "app/param_values.h"
#include "host/input_file.h"

namespace geolume {

namespace {

constexpr size_t kMaxBytes = size_t(16) << 20;
// The manifest layout this program writes and reads.
constexpr int kManifestVersion = 1;

// The deepest nesting of arrays and objects in text, counting brackets outside strings; stops
// counting once past limit.
int nestingDepth(const std::string& text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) break;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

constexpr size_t kMaxNameBytes = 256;

// A node name the program can make files of: not empty, bounded, no control characters (the
// export turns the characters a file name cannot hold into '_').
bool isNodeName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  for (const unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

RecordedExport recordedExport(const nlohmann::json& e, const std::string& where) {
  if (!e.is_object()) throw InputError(where + ": \"export\" is not an object");
  RecordedExport r;
  const std::string at = where + ": export.";
  if (e.contains("exr")) {
    if (!e["exr"].is_boolean()) throw InputError(at + "exr is not true or false");
    r.exr = e["exr"].get<bool>();
  }
  if (e.contains("profile")) {
    const nlohmann::json& p = e["profile"];
    if (!p.is_null() && !(p.is_string() && findEngineProfile(p.get<std::string>())))
      throw InputError(at + "profile is not one of " + engineProfileNames() + " or null");
    r.profile = p.is_null() ? std::string() : p.get<std::string>();
  }
  if (e.contains("tiles")) {
    const nlohmann::json& t = e["tiles"];
    const long long k = t.is_number_integer() ? t.get<long long>() : -1;
    if (k != 0 && (k < kMinTiles || k > kMaxTiles))
      throw InputError(at + "tiles is not 0 or " + std::to_string(kMinTiles) + " .. " +
                       std::to_string(kMaxTiles));
    r.tiles = int(k);
  }
  if (e.contains("unitScale")) {
    const nlohmann::json& u = e["unitScale"];
    const double m = u.is_number() ? u.get<double>() : 0.0;
    if (!(std::isfinite(m) && m > 0.0)) throw InputError(at + "unitScale is not a positive number");
    r.unitScale = m;
  }
  return r;
}

}  // namespace

SettingsFile parseSettingsText(const std::string& text, const std::string& where) {
  if (nestingDepth(text, kMaxSettingsDepth) > kMaxSettingsDepth)
    throw InputError(where + ": nested deeper than " + std::to_string(kMaxSettingsDepth) +
                     " levels");
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw InputError(where + ": not a JSON object");
  if (j.contains("manifestVersion")) {
    const nlohmann::json& v = j["manifestVersion"];
    if (!v.is_number_integer() || v.get<long long>() != kManifestVersion)
      throw InputError(where + ": manifestVersion " + v.dump() + " is not " +
                       std::to_string(kManifestVersion) + ", the version this program reads");
  }
  SettingsFile s;
  s.terrainSets = assignmentsOf(j.value("terrain", nlohmann::json()), "terrain", where);
  s.materialSets = assignmentsOf(j.value("material", nlohmann::json()), "material", where);
  if (j.contains("scene") && j["scene"].is_object() && j["scene"].contains("river")) {
    const nlohmann::json& river = j["scene"]["river"];
    if (!river.is_null() && !river.is_string())
      throw InputError(where + ": scene.river is not text");
    if (river.is_string()) s.river = river.get<std::string>();
  }
  if (j.contains("scene") && j["scene"].is_object() && j["scene"].contains("name")) {
    const nlohmann::json& name = j["scene"]["name"];
    if (!name.is_string() || !isNodeName(name.get<std::string>()))
      throw InputError(where + ": scene.name is not a node name of 1 to " +
                       std::to_string(kMaxNameBytes) + " characters without control characters");
    s.name = name.get<std::string>();
  }
  if (j.contains("export")) s.exportOptions = recordedExport(j["export"], where);
  // The droplet mode is part of what made the recorded terrain: without it the same settings
  // give another valid order of the droplets' changes, so other bytes.
  const nlohmann::json* mode = nullptr;
  if (j.contains("deterministic")) mode = &j["deterministic"];
  if (j.contains("status") && j["status"].is_object() && j["status"].contains("deterministic"))
    mode = &j["status"]["deterministic"];
  if (mode) {
    if (!mode->is_boolean()) throw InputError(where + ": deterministic is not true or false");
    s.deterministic = mode->get<bool>();
  }
  return s;
}

SettingsFile readSettingsFile(const std::string& path) {
  const std::string where = "--settings '" + path + "'";
  std::string text, reason;
  if (!host::readInputFile(path, kMaxBytes, text, reason))
    throw InputError(where + ": cannot be read (" + reason + ")");
  return parseSettingsText(text, where);
}

}  // namespace geolume
