// geolume --settings FILE.json: the parameters of an export manifest, or of a plain
// {"terrain": {...}, "material": {...}} object, applied before the --set options so a pipeline can
// make a recorded terrain again (same solve key, same files).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace geolume {

// The options of a recorded export (a manifest's "export"), each unset when not recorded.
struct RecordedExport {
  std::optional<bool> exr;
  std::optional<std::string> profile;  // empty: none
  std::optional<int> tiles;            // 0: none
  std::optional<double> unitScale;     // metres per scene unit
};

struct SettingsFile {
  std::vector<std::string> terrainSets;   // "terrain.NAME=VALUE"
  std::vector<std::string> materialSets;  // "material.NAME=VALUE"
  std::string river;                      // the recorded --river polyline, empty when none
  std::string name;                       // the recorded terrain node's name, empty when none
  bool deterministic = false;  // the recorded solve used reproducible droplets (--deterministic)
  RecordedExport exportOptions;
};

// JSON nested deeper than this is refused before it is parsed (a recorded manifest nests 4).
constexpr int kMaxSettingsDepth = 64;

// Checks text, the contents of a settings file (untrusted: an object nested at most
// kMaxSettingsDepth deep whose "terrain" and "material" members, when present, are objects of
// parameter values under names of letters, digits and underscores; a manifest's
// "manifestVersion" must be 1; its "scene": {"name"} (1..256 characters, none a control
// character) names the terrain node unless --name does; its "export": {"exr": bool, "profile":
// an engine profile's name or null, "tiles": 0 or 2..16, "unitScale": a positive number} gives
// export's options unless the command line does; a manifest's "status": {"deterministic": true}, or
// a plain object's "deterministic": true, asks for reproducible droplets as --deterministic does).
// Integers keep their full 64-bit value and floats beyond float range keep theirs, so the
// parameter's own check refuses them. Throws InputError beginning with where.
SettingsFile parseSettingsText(const std::string& text, const std::string& where);

// Reads path (a regular file of at most 16 MiB, never waited on) and parses it as above.
// Throws InputError.
SettingsFile readSettingsFile(const std::string& path);

}  // namespace geolume
