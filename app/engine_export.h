// What geolume export writes around the plug-in's texture set: float heights (--exr), the height
// map at an engine importer's size (--profile), K x K tiles of the height and grey maps (--tiles)
// and the manifest describing every file. All of it comes from the files the export wrote and
// from the export's height field function, published by the plug-in.
#pragma once

#include <string>
#include <vector>

#include "app/engine_profiles.h"
#include "common/export_heights_api.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace geolume {

struct TerrainSession;

// --tiles K: K x K tiles, K in this range.
constexpr int kMinTiles = 2, kMaxTiles = 16;

struct EngineExportOptions {
  bool exr = false;
  std::string profile;                   // empty: none
  int tiles = 0;                         // 0: none, else 2..16
  double unitScale = kDefaultUnitScale;  // metres per scene unit
};

// The options as the command line gave them: an option not given takes a settings file's
// recorded value, else its default.
struct EngineExportGiven {
  CLI::Option* exr = nullptr;
  CLI::Option* profile = nullptr;
  CLI::Option* tiles = nullptr;
  CLI::Option* unitScale = nullptr;
};

// Adds --exr, --profile, --tiles and --unit-scale to the export command.
EngineExportGiven addEngineExportOptions(CLI::App& command, EngineExportOptions& options);

struct RecordedExport;

// options with each value the command line did not give taken from recorded, where it has one.
EngineExportOptions replayedOptions(const EngineExportOptions& options,
                                    const EngineExportGiven& given, const RecordedExport& recorded);

// Removes <prefix>manifest.json from folder (a link there itself, never its target) before an
// export changes any file. Throws CommandError when it is there and cannot be removed.
void removeOldManifest(const TerrainSession& session, const std::string& folder);

// After an export whose report began "OK" (summary: what it wrote): writes the extra files (the
// detail normal map beside the export's normal map, and what options ask for) and
// <prefix>manifest.json into folder, appending each path to written as it is written (the manifest
// last). Throws CommandError when a file cannot be written or read back; written then holds the
// files written before.
void writeEngineOutputs(const TerrainSession& session, const std::string& folder,
                        const ExportSummary& summary, const EngineExportOptions& options,
                        std::vector<std::string>& written);

}  // namespace geolume
