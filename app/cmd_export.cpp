// geolume export DIR: the terrain's texture set written into DIR through the tools interface's
// exportTextures, as the Tools rollout's export script calls it (making the terrain material
// first when the scene has none; with exportApply on, the baked set becomes the terrain's
// material in the saved scene). The host's progress bar shows on stderr and a first Ctrl-C or
// SIGTERM presses its cancel button; the report goes to stdout, then every file written and each
// write failure with its reason (--json: one object). Exit 0 for "OK", 1 for a cancelled export
// or a file that could not be written, 2 for "ERROR:".
#include <CLI/CLI.hpp>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/cancel_signals.h"
#include "app/cli_common.h"
#include "app/engine_export.h"
#include "app/export_report.h"
#include "app/folder_lock.h"
#include "app/terminal_progress.h"
#include "app/terrain_session.h"
#include "common/export_heights_api.h"

namespace geolume {

namespace {

std::string gFolder;
EngineExportOptions gEngine;
EngineExportGiven gEngineGiven;
bool gJson = false;

bool startsWith(const std::string& s, const char* head) {
  return s.rfind(head, 0) == 0;
}

// What the program says after the plug-in's report: every file written (the plug-in's, then its
// own, the manifest last) and each write failure with the system's reason on a line of its own;
// with --json, all of it as one object instead (also under --quiet, which hides the rest: the
// error line tells of a failure).
void printOutcome(const GlobalOptions& options, const std::string& report,
                  const std::vector<std::string>& files, const std::vector<std::string>& failures,
                  int code) {
  if (gJson) {
    const std::string first = report.substr(0, report.find('\n'));
    const char* result = startsWith(first, "ERROR:")            ? "ERROR"
                         : startsWith(first, "CANCELLED after") ? "CANCELLED"
                         : failures.empty()                     ? "OK"
                                                                : "FAILED";
    const nlohmann::ordered_json j = {{"result", result},
                                      {"report", report},
                                      {"files", files},
                                      {"failures", failures},
                                      {"exitCode", code}};
    std::printf("%s\n", j.dump().c_str());
  } else if (!options.quiet) {
    std::printf("%s\n", report.c_str());
    if (!startsWith(report, "ERROR:")) {
      std::printf("%zu files written:\n", files.size());
      for (const std::string& f : files) std::printf("%s\n", f.c_str());
    }
    for (const std::string& f : failures) std::printf("%s\n", f.c_str());
  }
  std::fflush(stdout);
}

int runExport(const GlobalOptions& options) {
  SessionGuard guard;
  TerrainSession s = openTerrainSession(options, true);
  // Held until the manifest is written and the scene saved.
  const FolderLock lock(gFolder);
  // The old manifest goes before any file changes, so the folder never holds one describing
  // files that are no longer those it lists.
  removeOldManifest(s, gFolder);
  std::string report;
  {
    TerminalProgress progress(options.quiet);
    report = exportTextureSet(s, gFolder);
  }
  // A signal that pressed cancel after the export's last look at the button: the files are
  // written, but what was asked was to stop, so nothing more is made and the report says so.
  if (cancelSignalSeen() && startsWith(report, "OK ")) report.replace(0, 2, "CANCELLED after");
  int code = exportExitCode(report);
  ExportSummary summary;
  std::vector<std::string> failures;
  if (ExportHeightsInterface* heights = exportHeightsInterface()) {
    heights->lastExport(s.node, summary);
    heights->exportFailures(s.node, failures);
  }
  std::vector<std::string> files = summary.files;
  std::string ownFailure;
  if (code == kExitOk) {
    try {
      // A settings file's recorded export options replay what the command line leaves out.
      writeEngineOutputs(s, gFolder, summary,
                         replayedOptions(gEngine, gEngineGiven, s.recordedExport), files);
    } catch (const CommandError& e) {
      ownFailure = e.what();
      failures.push_back(ownFailure);
      code = kExitFailure;
    }
  }
  if (code == kExitOk) {
    // With exportApply on, the saved scene keeps the baked set as the terrain's material.
    applyExportedSet(s, files);
    closeTerrainSession(options);
  }
  // From here on the report stands: a signal now comes after the work it would stop.
  holdCancelSignals();
  printOutcome(options, report, files, failures, code);
  // The report is the result; stderr says in one line why the exit code is not 0.
  const std::string first = report.substr(0, report.find('\n'));
  if (code == kExitBadInput)
    reportError(first.substr(first.find(' ') + 1));  // the text after "ERROR:"
  else if (startsWith(first, "CANCELLED after"))
    reportError("the export was cancelled");
  else if (!ownFailure.empty())
    reportError(ownFailure);
  else if (code != kExitOk)
    reportError("some files could not be written (see the report)");
  return code;
}

CommandRun setupExport(CLI::App& command) {
  command.add_option("DIR", gFolder, "Folder to write the texture set into (made when missing)")
      ->required();
  gEngineGiven = addEngineExportOptions(command, gEngine);
  command.add_flag("--json", gJson,
                   "Print {result, report, files, failures, exitCode} as one JSON object instead");
  command.footer(
      "Files: <name>_color.png, _roughness.png, _mask_*.png, terrain masks, _detail_height.png,\n"
      "_height_<G>.r16, _height_16bit.png, _height_info.txt, _normal.png, _ao.png, chosen by\n"
      "terrain.exportColor ... exportMasks at terrain.exportRes (0..4: 1024 .. 16384), and\n"
      "_manifest.json describing every file (add --exr, --profile, --tiles for more).\n"
      "Example: geolume --set terrain.exportRes=1 --set terrain.exportAO=off export out");
  return &runExport;
}

const CommandRegistrar kRegistrar{"export", "Export the terrain's texture set into a folder",
                                  &setupExport};

}  // namespace

}  // namespace geolume
