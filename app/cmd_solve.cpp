// geolume solve --dump DIR: the terrain of the session (a new one with the --set values, or the
// one of --scene) rebuilds, which solves as the terrain does (solveGpu first when useGPU, solveCpu
// otherwise or when the GPU declines), and the viewport result is written into DIR. With
// --render-resolution M above the grid the terrain's settings are refined to M cells a side.
// The arrays come through the plug-in's published terrain data interface.
#include <omp.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/cli_common.h"
#include "app/solve_dump.h"
#include "app/terrain_session.h"
#include "common/terrain_data_api.h"

namespace geolume {

namespace {

struct SolveOptions {
  std::string dumpDir;
  int renderResolution = 0;  // --render-resolution M: refine to M cells a side when M > N
};
SolveOptions gSolve;

int runSolveCommand(const GlobalOptions& options) {
  if (gSolve.renderResolution < 0 || gSolve.renderResolution > 4096)
    throw InputError("--render-resolution must be 0..4096");
  SessionGuard guard;
  TerrainSession session = openTerrainSession(options);
  TerrainDataInterface* data = terrainDataInterface();
  if (!data) throw CommandError("the plug-in module publishes no terrain data");
  TerrainSolveFields fields;
  if (!data->solveFields(session.node, gSolve.renderResolution, fields))
    throw CommandError("the grid could not be allocated");

  try {
    writeSolveDump(gSolve.dumpDir, fields, omp_get_max_threads());
  } catch (const std::filesystem::filesystem_error& e) {
    throw InputError("cannot write dump folder '" + gSolve.dumpDir + "': " + e.code().message());
  }
  // The result belongs to the terrain, which goes with the session: report before closing.
  char line[256];
  std::snprintf(line, sizeof line, "solved %dx%d on %s in %.1f ms -> %s", fields.resolution,
                fields.resolution, fields.device.c_str(), fields.solveMs, gSolve.dumpDir.c_str());
  closeTerrainSession(options);
  reportProgress(options, line);
  return kExitOk;
}

CommandRun setupSolve(CLI::App& command) {
  command.add_option("--dump", gSolve.dumpDir, "Folder for the result fields and result.json")
      ->required();
  command.add_option("--render-resolution", gSolve.renderResolution,
                     "Refine the solve to M cells a side (render or export solve) when M > N");
  command.footer("Example: geolume --set terrain.seed=7 solve --dump out/solve");
  return &runSolveCommand;
}

const CommandRegistrar kSolveRegistrar{"solve", "Solve a terrain and dump the result fields",
                                       &setupSolve};

}  // namespace

}  // namespace geolume
