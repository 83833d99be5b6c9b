// geolume status: rebuilds the session's terrain and prints the status line its Tools rollout
// shows (grid, cell size, device, solve time, river and render notes).
#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/cli_common.h"
#include "app/terrain_session.h"
#include "common/terrain_data_api.h"

namespace geolume {

namespace {

int runStatus(const GlobalOptions& options) {
  SessionGuard guard;
  TerrainSession session = openTerrainSession(options);
  TerrainDataInterface* data = terrainDataInterface();
  if (!data) throw CommandError("the plug-in module publishes no terrain data");
  const std::string line = data->statusLine(session.node);
  TerrainSolveFields solve;
  const bool solved = data->solveFields(session.node, 0, solve);
  // A terrain whose grid did not fit says so in its line; the command did not do its work.
  if (solved) closeTerrainSession(options);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return solved ? kExitOk : kExitFailure;
}

CommandRun setupStatus(CLI::App&) {
  return &runStatus;
}

const CommandRegistrar kRegistrar{"status", "Rebuild the terrain and print its status line",
                                  &setupStatus};

}  // namespace

}  // namespace geolume
