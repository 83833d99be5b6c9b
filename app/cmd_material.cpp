// geolume material: the terrain's material as the Tools rollout's "Make terrain material" makes
// it: an OrvashelTerrainMap "<name> layers" linked to the terrain, as the base colour of a
// physical material "<name> material" (roughness 0.85) on the node, unless the node's material
// already holds a terrain map. --set material.NAME=VALUE sets its parameters; --save keeps it.
#include <CLI/CLI.hpp>
#include <string>

#include "app/cli_common.h"
#include "app/material_session.h"
#include "app/terrain_session.h"

namespace geolume {

namespace {

int runMaterial(const GlobalOptions& options) {
  SessionGuard guard;
  TerrainSession s = openTerrainSession(options, true);
  const std::string line = materialSummary(s);
  closeTerrainSession(options);
  reportProgress(options, line);
  return kExitOk;
}

CommandRun setupMaterial(CLI::App& command) {
  command.footer("Example: geolume --set material.rockStart=25 --save hill.scene material");
  return &runMaterial;
}

const CommandRegistrar kRegistrar{"material", "Make the terrain material (or find it)",
                                  &setupMaterial};

}  // namespace

}  // namespace geolume
