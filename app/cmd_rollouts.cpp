// geolume rollouts: prints the terrain's parameter rollouts as the host lays them out (title,
// size, open or closed, group boxes, and each row's label and shown value), one line per row.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "app/cli_common.h"
#include "app/terrain_session.h"
#include "host/rollout.h"

namespace geolume {

namespace {

int runRollouts(const GlobalOptions& options) {
  SessionGuard guard;
  TerrainSession session = openTerrainSession(options);
  IParamBlock2* block = session.params;
  const std::vector<Rollout> rollouts = buildRollouts(*block->GetDesc(), block, 0);
  closeTerrainSession(options);
  for (const Rollout& r : rollouts) {
    std::printf("rollout %d \"%s\" %dx%d %s\n", r.map, r.title.c_str(), r.width, r.height,
                r.open ? "open" : "closed");
    int group = -2;
    for (const RolloutControl& c : r.controls) {
      if (c.kind == RolloutControlKind::kGroupBox) {
        std::printf("  group \"%s\"\n", c.text.c_str());
        group = c.group;
        continue;
      }
      if (c.kind == RolloutControlKind::kLabel || c.kind == RolloutControlKind::kSpinArrows)
        continue;
      if (c.group != group && c.group < 0) std::printf("  (no group)\n");
      group = c.group;
      const RolloutControl* label = r.labelOf(c.param);
      const std::string text = label ? label->text : c.text;
      std::printf("    %s %s\n", text.c_str(), c.value.c_str());
    }
  }
  std::fflush(stdout);
  return kExitOk;
}

CommandRun setupRollouts(CLI::App& command) {
  command.footer("Example: geolume --set terrain.type=4 rollouts");
  return &runRollouts;
}

const CommandRegistrar kRegistrar{"rollouts", "Print the terrain's parameter rollouts",
                                  &setupRollouts};

}  // namespace

}  // namespace geolume
