// geolume shade U V [--output K]: the terrain material evaluated at (u, v) through a bake shade
// context as a 1 x 1 bake would (UVW (u, v, 0), derivative 1/1024), printed as JSON with full
// float precision. --output forces the map's output for that evaluation.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>

#include "app/cli_common.h"
#include "app/material_preview.h"
#include "app/terrain_session.h"
#include "common/terrain_data_api.h"
#include "host/simple_object.h"
#include "host/texmap.h"

namespace geolume {

namespace {

struct ShadeOptions {
  float u = 0.0f, v = 0.0f;
  std::optional<int> output;
};
ShadeOptions gShade;

int runShade(const GlobalOptions& options) {
  SessionGuard guard;
  TerrainSession s = openTerrainSession(options, true);
  static_cast<SimpleObject2*>(s.terrain)->GetMesh(0);
  Interval valid = Interval::Forever();
  s.material->Update(0, valid);
  TerrainDataInterface* data = terrainDataInterface();
  if (gShade.output && (!data || !data->setMaterialOutput(s.material, *gShade.output)))
    throw CommandError("the terrain material's output cannot be forced");
  const MaterialSample c = shadeMaterial(s.material, gShade.u, gShade.v);
  if (gShade.output) data->setMaterialOutput(s.material, -1);
  closeTerrainSession(options);
  std::printf("{\"r\":%.9g,\"g\":%.9g,\"b\":%.9g,\"mono\":%.9g}\n", static_cast<double>(c.r),
              static_cast<double>(c.g), static_cast<double>(c.b), static_cast<double>(c.mono));
  std::fflush(stdout);
  return kExitOk;
}

CommandRun setupShade(CLI::App& command) {
  command.add_option("U", gShade.u, "Terrain coordinate along local X")->required();
  command.add_option("V", gShade.v, "Terrain coordinate along local Y")->required();
  command.add_option("--output", gShade.output, "Force the material's output (0..23, 100)");
  command.footer("Example: geolume shade 0.25 0.75 --output 2");
  return &runShade;
}

const CommandRegistrar kRegistrar{"shade", "Evaluate the terrain material at (u, v)", &setupShade};

}  // namespace

}  // namespace geolume
