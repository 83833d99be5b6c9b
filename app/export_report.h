// A texture export as host applications run it: the tools interface's exportTextures, what its
// report says about how it went (its first line is "OK ...", "CANCELLED after ..." or
// "ERROR: ...", and a file that could not be written is listed as "  could not write ..." on it),
// and the baked set applied after an export that went well.
#pragma once

#include <string>
#include <vector>

#include "app/terrain_session.h"

namespace geolume {

// The texture set of s's terrain (s must have its material) written into folder; returns the
// report. The host's progress bar is open while it runs.
std::string exportTextureSet(const TerrainSession& s, const std::string& folder);

// After an OK export of files (and the engine outputs): with the terrain's exportApply on, the
// baked set becomes the terrain's material.
void applyExportedSet(TerrainSession& s, const std::vector<std::string>& files);

enum class ExportOutcome { kOk, kCancelled, kWriteFailed, kRefused };

ExportOutcome exportOutcome(const std::string& report);

// The program's exit code of a report: 0 OK, 2 refused ("ERROR:"), 1 cancelled or a file that
// could not be written.
int exportExitCode(const std::string& report);

// The report's first line.
std::string exportReportHead(const std::string& report);

}  // namespace geolume
