// geolume solve --dump DIR: the terrain of the session (a new one with the --set values, or the
// one of --scene) rebuilds, which solves as the terrain does (solveGpu first when useGPU, solveCpu
// otherwise or when the GPU declines), and the viewport result is written into DIR. With
// --render-resolution M above the grid the terrain's settings are refined to M cells a side.
#include <omp.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/cli_common.h"
#include "app/solve_dump.h"
#include "app/terrain_session.h"
#include "solver/records.h"
#include "terrain/terrain_object.h"

namespace geolume {

namespace {

struct SolveOptions {
  std::string dumpDir;
  int renderResolution = 0;  // --render-resolution M: refine to M cells a side when M > N
};
SolveOptions gSolve;

// The terrain's solve contract for the refined solve.
void refine(const SolveSettings& s, SolveResult& r) {
  const auto start = std::chrono::steady_clock::now();
  if (!s.useGPU || !solveGpu(s, r)) solveCpu(s, r);
  const auto end = std::chrono::steady_clock::now();
  r.solveMs =
      double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()) / 1e6;
}

int runSolveCommand(const GlobalOptions& options) {
  if (gSolve.renderResolution < 0 || gSolve.renderResolution > 4096)
    throw InputError("--render-resolution must be 0..4096");
  SessionGuard guard;
  TerrainSession session = openTerrainSession(options);
  TerrainObject& t = *session.terrain;
  t.BuildMesh(0);

  SolveSettings settings = t.lastSettings;
  SolveResult refined;
  const SolveResult* result = &t.viewResult;
  if (gSolve.renderResolution > 0) {
    settings.renderResolution = gSolve.renderResolution;
    refine(settings, refined);
    result = &refined;
  }
  if (result->resolution == 0) throw CommandError("the grid could not be allocated");

  try {
    writeSolveDump(gSolve.dumpDir, settings, *result, omp_get_max_threads());
  } catch (const std::filesystem::filesystem_error& e) {
    throw InputError("cannot write dump folder '" + gSolve.dumpDir + "': " + e.code().message());
  }
  // The result belongs to the terrain, which goes with the session: report before closing.
  char line[256];
  std::snprintf(line, sizeof line, "solved %dx%d on %s in %.1f ms -> %s", result->resolution,
                result->resolution, result->device, result->solveMs, gSolve.dumpDir.c_str());
  closeTerrainSession(options);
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
