// geolume export DIR: the terrain's texture set written into DIR through the tools interface's
// exportTextures, as the Tools rollout's export script calls it (making the terrain material
// first when the scene has none; with exportApply on, the baked set becomes the terrain's
// material in the saved scene). The host's progress bar shows on stderr and Ctrl-C presses its
// cancel button; the report goes to stdout. Exit 0 for "OK", 1 for a cancelled export or a file
// that could not be written, 2 for "ERROR:".
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "app/baked_material.h"
#include "app/cli_common.h"
#include "app/engine_export.h"
#include "app/terminal_progress.h"
#include "app/terrain_session.h"
#include "app/tools_calls.h"
#include "host/param_block.h"

namespace geolume {

namespace {

std::string gFolder;
EngineExportOptions gEngine;

bool startsWith(const std::string& s, const char* head) {
  return s.rfind(head, 0) == 0;
}

int runExport(const GlobalOptions& options) {
  SessionGuard guard;
  TerrainSession s = openTerrainSession(options, true);
  std::string report;
  {
    TerminalProgress progress(options.quiet);
    report = std::get<std::string>(callTools("exportTextures", {s.node, s.material, gFolder}));
  }
  const int code = exportExitCode(report);
  if (code == kExitOk) {
    writeEngineOutputs(s, gFolder, report, gEngine);
    // With exportApply on, the saved scene keeps the baked set as the terrain's material.
    const ParamDef* apply = s.params->GetDesc()->FindParam("exportApply");
    if (apply && s.params->GetInt(apply->id, 0) != 0) applyBakedSet(s, report);
    closeTerrainSession(options);
  }
  std::printf("%s\n", report.c_str());
  std::fflush(stdout);
  // The report is the result; stderr says in one line why the exit code is not 0.
  const std::string first = report.substr(0, report.find('\n'));
  if (code == kExitBadInput)
    reportError(first.substr(first.find(' ') + 1));  // the text after "ERROR:"
  else if (startsWith(first, "CANCELLED after"))
    reportError("the export was cancelled");
  else if (code != kExitOk)
    reportError("some files could not be written (see the report)");
  return code;
}

CommandRun setupExport(CLI::App& command) {
  command.add_option("DIR", gFolder, "Folder to write the texture set into (made when missing)")
      ->required();
  addEngineExportOptions(command, gEngine);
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
