// The texture-set export: a terrain's colour, roughness, layer and terrain masks, close-up
// detail height, 16-bit height (PNG, raw and a description), normal and ambient-occlusion maps
// written into one folder, as the terrain's "Texture export" parameters choose, with a report of
// what was written. Runs on the main thread; its passes fork OpenMP teams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/export_heights_api.h"
#include "host/interval.h"

class TerrainObject;

class INode;
class Texmap;

namespace tools {

constexpr const char* kExportProgressTitle = "Orvashel Geolume - exporting the texture set";

// The edge lengths of a set: the colour image at 1024 · 2^exportRes (exportRes clamped to 0..4)
// and every other file at that, at most 8192.
int exportResolution(int exportRes);
int greyResolution(int exportRes);

// What one step cost, in seconds: filling its buffers, and encoding and writing its files.
struct ExportStepTime {
  std::string caption;
  double fillSeconds = 0.0;
  double writeSeconds = 0.0;
};

struct ExportRun {
  std::string report;
  // The render-detail solve, then the steps that ran, in order, then "files to disk": the wait
  // for the background writer at the end.
  std::vector<ExportStepTime> steps;
  // Seconds the background writer spent flushing files to disk (fsync), off the export's
  // thread.
  double backgroundSyncSeconds = 0.0;
  // Each file that could not be written, as the writer said it: its path and the reason.
  std::vector<std::string> failures;
  ExportSummary summary;
};

// The last export of a terrain (main thread only), for host applications: what the report line
// says in numbers, and the reasons it leaves out.
struct LastExport {
  const TerrainObject* terrain = nullptr;
  ExportSummary summary;
  std::vector<std::string> failures;
};
LastExport& lastExport();

// Bounds of a run. A buffer larger than maxBufferBytes counts as one that cannot be allocated
// (tests use it to see that case).
struct ExportLimits {
  size_t maxBufferBytes = SIZE_MAX;
};

// Exports the set of the terrain on node, coloured by map (the terrain material), into folder
// at time t, showing the host's progress bar and stopping at its cancel button. The report's
// first line is "OK", "CANCELLED after" or "ERROR: ..."; each file written follows on a line of
// its own. Every failure is in the report; nothing is thrown.
ExportRun runTextureExport(INode* node, Texmap* map, const std::string& folder, TimeValue t,
                           const ExportLimits& limits = {});

inline std::string exportTextures(INode* node, Texmap* map, const std::string& folder,
                                  TimeValue t) {
  return runTextureExport(node, map, folder, t).report;
}

}  // namespace tools
