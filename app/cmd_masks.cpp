// geolume masks U V: the terrain's mask sample at terrain coordinates (u, v) as one JSON object
// with full float precision; exit 1 when the terrain cannot be sampled.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "app/cli_common.h"
#include "app/terrain_session.h"
#include "common/terrain_data_api.h"

namespace geolume {

namespace {

struct MasksOptions {
  float u = 0.0f, v = 0.0f;
};
MasksOptions gMasks;

std::string field(const char* name, float value) {
  char text[64];
  std::snprintf(text, sizeof text, "\"%s\":%.9g", name, static_cast<double>(value));
  return text;
}

int runMasks(const GlobalOptions& options) {
  SessionGuard guard;
  TerrainSession s = openTerrainSession(options, true);
  TerrainDataInterface* data = terrainDataInterface();
  if (!data) throw CommandError("the plug-in module publishes no terrain data");
  TerrainMaskValues m;
  if (!data->sampleMasks(s.node, gMasks.u, gMasks.v, m))
    throw CommandError("the terrain's masks cannot be sampled");
  std::string json = "{" + field("slopeSin", m.slopeSin) + "," + field("slopeDeg", m.slopeDeg) +
                     "," + field("height", m.height) + "," + field("wetness", m.wetness) + "," +
                     field("deposition", m.deposition) + "," + field("river", m.river) + "," +
                     field("flow", m.flow) + "," + field("cavity", m.cavity) + "," +
                     field("ridges", m.ridges) + "," + field("talus", m.talus) + ",\"painted\":[";
  for (int i = 0; i < 8; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%.9g", i ? "," : "", static_cast<double>(m.painted[i]));
    json += text;
  }
  json += "]}";
  closeTerrainSession(options);
  std::printf("%s\n", json.c_str());
  std::fflush(stdout);
  return kExitOk;
}

CommandRun setupMasks(CLI::App& command) {
  command.add_option("U", gMasks.u, "Terrain coordinate along local X (0..1)")->required();
  command.add_option("V", gMasks.v, "Terrain coordinate along local Y (0..1)")->required();
  command.footer("Example: geolume --river \"-400,0;400,0\" masks 0.5 0.5");
  return &runMasks;
}

const CommandRegistrar kRegistrar{"masks", "Print the terrain's mask sample at (u, v) as JSON",
                                  &setupMasks};

}  // namespace

}  // namespace geolume
