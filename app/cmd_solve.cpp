// geolume solve --dump DIR: fills SolveSettings as a new terrain would from the --set values,
// solves and writes the result fields and a summary into DIR.
#include <omp.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/cli_common.h"
#include "app/river_points.h"
#include "app/solve_dump.h"
#include "app/terrain_sets.h"
#include "solver/records.h"

namespace geolume {

namespace {

struct SolveOptions {
  std::string dumpDir;
  int renderResolution = 0;  // --render-resolution M: refine to M cells a side when M > N
};
SolveOptions gSolve;

// The solve behind the command: the caller contract of the terrain object. The GPU back end
// is tried first when useGPU is set once it is linked in; until then every solve is the CPU's.
void runSolve(const SolveSettings& s, SolveResult& r) {
  solveCpu(s, r);
}

int runSolveCommand(const GlobalOptions& options) {
  if (!options.scene.empty()) throw InputError("--scene is not supported yet");
  if (!options.save.empty()) throw InputError("--save is not supported yet");

  // A new terrain's settings: parameter defaults, sculpt revision 1, no sculpt grid.
  SolveSettings settings;
  applyTerrainSets(settings, parseSetAssignments(options.sets));
  clampSolveSettings(settings);
  if (gSolve.renderResolution < 0 || gSolve.renderResolution > 4096)
    throw InputError("--render-resolution must be 0..4096");
  settings.renderResolution = gSolve.renderResolution;
  if (!options.river.empty())
    settings.riverSamples =
        sampleRiverPolyline(parseRiverPoints(options.river), settings.size, settings.resolution);

  SolveResult result;
  const auto start = std::chrono::steady_clock::now();
  runSolve(settings, result);
  const auto end = std::chrono::steady_clock::now();
  if (result.resolution == 0) throw CommandError("the grid could not be allocated");
  result.solveMs = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count() / 1e6;

  try {
    writeSolveDump(gSolve.dumpDir, settings, result, omp_get_max_threads());
  } catch (const std::filesystem::filesystem_error& e) {
    throw InputError("cannot write dump folder '" + gSolve.dumpDir + "': " + e.code().message());
  }
  char line[256];
  std::snprintf(line, sizeof line, "solved %dx%d on %s in %.1f ms -> %s", result.resolution,
                result.resolution, result.device, result.solveMs, gSolve.dumpDir.c_str());
  reportProgress(options, line);
  return kExitOk;
}

CommandRun setupSolve(CLI::App& command) {
  command.add_option("--dump", gSolve.dumpDir, "Folder for the result fields and result.json")
      ->required();
  command.add_option("--render-resolution", gSolve.renderResolution,
                     "Refine the solve to M cells a side (render or export solve) when M > N");
  return &runSolveCommand;
}

const CommandRegistrar kSolveRegistrar{"solve", "Solve a terrain and dump the result fields",
                                       &setupSolve};

}  // namespace

}  // namespace geolume
