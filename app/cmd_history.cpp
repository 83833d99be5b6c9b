// geolume undo [STEPS] and redo [STEPS]: take back or put back the last undo steps of the host's
// history. Alone they act on a freshly loaded scene, which has no history; after an editing
// command in the same call they act on its steps, before --save writes the scene.
#include <CLI/CLI.hpp>
#include <string>

#include "app/history.h"
#include "app/terrain_session.h"
#include "host/hold.h"

namespace geolume {

namespace {

int gUndoSteps = 1;
int gRedoSteps = 1;

void runSteps(const GlobalOptions& options, bool redo, int steps) {
  Hold& hold = theHold();
  for (int i = 0; i < steps; ++i) {
    const std::string name = redo ? hold.redoName() : hold.undoName();
    if (!(redo ? hold.Redo() : hold.Undo()))
      throw CommandError(std::string("nothing ") + (i > 0 ? "more " : "") + "to " +
                         (redo ? "redo" : "undo") + " (" + std::to_string(i) + " of " +
                         std::to_string(steps) +
                         " done; the history holds only the edits of this call)");
    reportProgress(options, std::string(redo ? "redo" : "undo") + ": " + name);
  }
}

// STEPS: a whole count; anything else (another undo or redo in the same call) is refused.
const CLI::Validator kStepCount(
    [](std::string& text) -> std::string {
      int n;
      if (parseInt(text, n) && n >= 1 && n <= 1000000) return {};
      return "'" + text + "' is not a step count 1 .. 1000000 (give undo and redo once each)";
    },
    "COUNT");

int runHistoryCommand(const GlobalOptions& options) {
  SessionGuard guard;
  openTerrainSession(options);
  applyHistory(options);
  closeTerrainSession(options);
  return kExitOk;
}

CommandRun setupUndo(CLI::App& command) {
  command.add_option("steps", gUndoSteps, "How many steps to undo (default 1)")->check(kStepCount);
  command.footer("Example: geolume stroke raise --points \"0.4,0.4;0.6,0.5\" 60 0.8 undo");
  return &runHistoryCommand;
}

CommandRun setupRedo(CLI::App& command) {
  command.add_option("steps", gRedoSteps, "How many steps to redo (default 1)")->check(kStepCount);
  command.footer("Example: geolume sculpt raise 0.5 0.5 120 0.8 undo redo");
  return &runHistoryCommand;
}

const CommandRegistrar kUndoRegistrar{
    "undo", "Undo the last steps of this call's history (may follow paint, sculpt or stroke)",
    &setupUndo, CommandRole::kHistory};
const CommandRegistrar kRedoRegistrar{"redo",
                                      "Redo undone steps of this call's history (may follow undo)",
                                      &setupRedo, CommandRole::kHistory};

}  // namespace

void applyHistory(const GlobalOptions& options) {
  for (const std::string& name : options.history) {
    const bool redo = name == "redo";
    runSteps(options, redo, redo ? gRedoSteps : gUndoSteps);
  }
}

}  // namespace geolume
