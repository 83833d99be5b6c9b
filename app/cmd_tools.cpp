// geolume tools masks U V: the tools interface's masks(terrain, u, v) as one JSON array of nine
// numbers (slope degrees, height, wetness, deposition, river, painted 1 to 4) with full float
// precision, after the host built the terrain; exit 1 when it answers with no values.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "app/terrain_session.h"
#include "app/tools_calls.h"
#include "host/simple_object.h"

namespace geolume {

namespace {

struct ToolsMasksOptions {
  float u = 0.0f, v = 0.0f;
};
ToolsMasksOptions gToolsMasks;
CLI::App* gMasksCommand = nullptr;

int runTools(const GlobalOptions& options) {
  if (!gMasksCommand->parsed()) throw InputError("tools needs a function: masks U V");
  SessionGuard guard;
  TerrainSession s = openTerrainSession(options);
  static_cast<SimpleObject2*>(s.terrain)->UpdateMesh(0);
  const std::vector<float> values =
      std::get<std::vector<float>>(callTools("masks", {s.node, gToolsMasks.u, gToolsMasks.v}));
  if (values.empty()) throw CommandError("the terrain's masks cannot be sampled");
  std::string json = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%.9g", i ? "," : "", static_cast<double>(values[i]));
    json += text;
  }
  json += "]";
  closeTerrainSession(options);
  std::printf("%s\n", json.c_str());
  std::fflush(stdout);
  return kExitOk;
}

CommandRun setupTools(CLI::App& command) {
  command.require_subcommand(1, 1);
  gMasksCommand = command.add_subcommand("masks", "The nine-value mask array at (u, v)");
  gMasksCommand->add_option("U", gToolsMasks.u, "Terrain coordinate along local X (0..1)")
      ->required();
  gMasksCommand->add_option("V", gToolsMasks.v, "Terrain coordinate along local Y (0..1)")
      ->required();
  gMasksCommand->fallthrough();
  command.footer("Example: geolume tools masks 0.25 0.75");
  return &runTools;
}

const CommandRegistrar kRegistrar{"tools", "Call the OrvashelTerrainTools interface", &setupTools};

}  // namespace

}  // namespace geolume
