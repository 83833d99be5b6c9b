// geolume bake RES FILE: the terrain material baked over the whole terrain into one square image
// through the tools interface's bake (the host's bitmap manager writes the file: PNG, 16 bits
// per channel, linear colour). Exit 1 when the bake returns false.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "app/cli_common.h"
#include "app/terrain_session.h"
#include "app/tools_calls.h"
#include "host/simple_object.h"

namespace geolume {

namespace {

struct BakeOptions {
  int resolution = 0;
  std::string file;
};
BakeOptions gBake;

int runBake(const GlobalOptions& options) {
  SessionGuard guard;
  TerrainSession s = openTerrainSession(options, true);
  // The material shades from the terrain's masks: the terrain must be built first, as a viewport
  // redraw would have built it before the Tools rollout's bake button could be pressed.
  static_cast<SimpleObject2*>(s.terrain)->GetMesh(0);
  const bool ok = std::get<bool>(callTools("bake", {s.material, gBake.resolution, gBake.file}));
  throwIfAllocationFailed();
  if (!ok)
    throw CommandError("the bake to '" + gBake.file +
                       "' failed (is the folder writable and the file a .png?)");
  closeTerrainSession(options);
  reportProgress(options, "bake " + std::to_string(gBake.resolution) + " -> " + gBake.file);
  return kExitOk;
}

CommandRun setupBake(CLI::App& command) {
  command.add_option("RES", gBake.resolution, "Edge length in pixels (clamped to 16..16384)")
      ->required();
  command.add_option("FILE", gBake.file, "Image file to write (.png)")->required();
  command.footer("Example: geolume bake 8192 terrain_color.png");
  return &runBake;
}

const CommandRegistrar kRegistrar{"bake", "Bake the terrain material's colour into an image",
                                  &setupBake};

}  // namespace

}  // namespace geolume
