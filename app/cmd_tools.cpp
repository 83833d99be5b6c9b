// geolume tools FUNCTION: the terrain's tools as a script or the Tools rollout reaches them.
//   masks U V      the tools interface's masks(terrain, u, v) as one JSON array of nine numbers
//                  (slope degrees, height, wetness, deposition, river, painted 1 to 4) with full
//                  float precision, after the host built the terrain; exit 1 when it answers with
//                  no values;
//   clear-sculpt   the Tools rollout's "Clear sculpt" button: the sculpt offsets emptied in one
//                  undo step;
//   clear-paint    its "Clear paint" button: every painted layer cleared in one undo step.
// The clear functions are edits: undo and redo may follow them, and --save keeps the result.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "app/history.h"
#include "app/terrain_session.h"
#include "app/tools_calls.h"
#include "app/tools_rollout_buttons.h"
#include "host/hold.h"
#include "host/simple_object.h"

namespace geolume {

namespace {

struct ToolsMasksOptions {
  float u = 0.0f, v = 0.0f;
};
ToolsMasksOptions gToolsMasks;
CLI::App* gMasksCommand = nullptr;
CLI::App* gClearSculptCommand = nullptr;
CLI::App* gClearPaintCommand = nullptr;

int runMasks(const GlobalOptions& options) {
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

// Presses a clear button on the terrain's Tools rollout; the terrain is built first, as it is
// when the artist sees it.
int runClear(const GlobalOptions& options, const char* button, const char* what) {
  SessionGuard guard;
  TerrainSession s = openTerrainSession(options);
  static_cast<SimpleObject2*>(s.terrain)->UpdateMesh(0);
  const int steps = theHold().undoCount();
  pressToolsButton(s, button);
  if (theHold().undoCount() != steps + 1)
    throw CommandError(std::string("\"") + button + "\" made no undo step");
  reportProgress(options, std::string(what) + " (undo step \"" + theHold().undoName() + "\")");
  applyHistory(options);
  closeTerrainSession(options);
  return kExitOk;
}

int runTools(const GlobalOptions& options) {
  if (gMasksCommand->parsed()) return runMasks(options);
  if (gClearSculptCommand->parsed())
    return runClear(options, kClearSculptButton, "cleared the sculpt offsets");
  if (gClearPaintCommand->parsed())
    return runClear(options, kClearPaintButton, "cleared the painted layers");
  throw InputError("tools needs a function: masks U V, clear-sculpt or clear-paint");
}

CommandRun setupTools(CLI::App& command) {
  command.require_subcommand(0, 1);
  gMasksCommand = command.add_subcommand("masks", "The nine-value mask array at (u, v)");
  gMasksCommand->add_option("U", gToolsMasks.u, "Terrain coordinate along local X (0..1)")
      ->required();
  gMasksCommand->add_option("V", gToolsMasks.v, "Terrain coordinate along local Y (0..1)")
      ->required();
  gClearSculptCommand = command.add_subcommand(
      "clear-sculpt", "Press \"Clear sculpt\": empty the sculpt offsets (one undo step)");
  gClearPaintCommand = command.add_subcommand(
      "clear-paint", "Press \"Clear paint\": clear every painted layer (one undo step)");
  for (CLI::App* sub : {gMasksCommand, gClearSculptCommand, gClearPaintCommand}) sub->fallthrough();
  command.footer("Example: geolume --scene s.scene --save s.scene tools clear-sculpt");
  return &runTools;
}

const CommandRegistrar kRegistrar{"tools", "Call the terrain's tools (masks, clear buttons)",
                                  &setupTools, CommandRole::kEdit};

}  // namespace

}  // namespace geolume
