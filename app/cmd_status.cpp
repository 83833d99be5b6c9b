// geolume status: rebuilds the session's terrain and prints the status line its Tools rollout
// shows (grid, cell size, device, solve time, river and render notes), then the tools
// interface's status line of it (key=value items).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/cli_common.h"
#include "app/status_fields_json.h"
#include "app/terrain_session.h"
#include "app/tools_calls.h"
#include "common/terrain_data_api.h"

namespace geolume {

namespace {

bool gJson = false;

std::string statusJson(const TerrainStatusFields& f, const std::string& line,
                       const std::string& toolsLine) {
  nlohmann::ordered_json j = statusFieldsJson(f);
  j["line"] = line;
  j["tools"] = toolsLine;
  return j.dump(2);
}

int runStatus(const GlobalOptions& options) {
  SessionGuard guard;
  TerrainSession session = openTerrainSession(options);
  TerrainDataInterface* data = terrainDataInterface();
  if (!data) throw CommandError("the plug-in module publishes no terrain data");
  const std::string line = data->statusLine(session.node);
  TerrainStatusFields fields;
  const bool solved = data->statusFields(session.node, fields) && fields.resolution > 0;
  const std::string toolsLine = std::get<std::string>(callTools("status", {session.node}));
  throwIfAllocationFailed();
  // A terrain whose grid did not fit says so in its line; the command did not do its work.
  if (solved) closeTerrainSession(options);
  // --json is asked for by name, so it prints under --quiet too.
  if (gJson) {
    std::printf("%s\n", statusJson(fields, line, toolsLine).c_str());
    std::fflush(stdout);
  } else {
    reportProgress(options, line + "\n" + toolsLine);
  }
  return solved ? kExitOk : kExitFailure;
}

CommandRun setupStatus(CLI::App& command) {
  command.add_flag("--json", gJson, "The status values as one JSON object, for scripts");
  command.footer("Example: geolume --set terrain.resolution=256 status --json");
  return &runStatus;
}

const CommandRegistrar kRegistrar{"status", "Rebuild the terrain and print its status line",
                                  &setupStatus};

}  // namespace

}  // namespace geolume
