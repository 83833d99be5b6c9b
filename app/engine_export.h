// What geolume export writes around the plug-in's texture set: float heights (--exr), the height
// map at an engine importer's size (--profile), K x K tiles of the height and grey maps (--tiles)
// and the manifest describing every file. All of it comes from the files the export wrote and
// from the export's height field function, published by the plug-in.
#pragma once

#include <string>

#include "app/engine_profiles.h"

namespace CLI {
class App;
}

namespace geolume {

struct TerrainSession;

struct EngineExportOptions {
  bool exr = false;
  std::string profile;                   // empty: none
  int tiles = 0;                         // 0: none, else 2..16
  double unitScale = kDefaultUnitScale;  // metres per scene unit
};

// Adds --exr, --profile, --tiles and --unit-scale to the export command.
void addEngineExportOptions(CLI::App& command, EngineExportOptions& options);

// After an export whose report began "OK": writes the extra files and <prefix>manifest.json
// into folder. Throws CommandError when a file cannot be written or read back.
void writeEngineOutputs(const TerrainSession& session, const std::string& folder,
                        const std::string& report, const EngineExportOptions& options);

}  // namespace geolume
