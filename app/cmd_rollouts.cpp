// geolume rollouts: opens the terrain in the host's command panel and prints its rollouts as the
// panel holds them: the parameter rollouts (title, size, open or closed, group boxes, and each
// row's label and shown value, one line per row), then the terrain's own rollouts (title, size,
// open or closed, and each control's kind, text and place).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "app/cli_common.h"
#include "app/terrain_session.h"
#include "host/command_panel.h"
#include "host/rollout.h"
#include "host/simple_object.h"

namespace geolume {

namespace {

const char* kindText(DialogControlKind kind) {
  switch (kind) {
    case DialogControlKind::kCheckButton:
      return "check";
    case DialogControlKind::kButton:
      return "button";
    case DialogControlKind::kStatic:
      return "text";
  }
  return "";
}

void printWindow(const RolloutWindow& w) {
  std::printf("rollout \"%s\" %dx%d %s\n", w.title().c_str(), w.dialog().width, w.dialog().height,
              w.open() ? "open" : "closed");
  for (const DialogControl& c : w.dialog().controls) {
    const std::string text = w.text(c.id);
    std::printf(
        "    %s \"%s\" at %d,%d %dx%d%s\n", kindText(c.kind), text.c_str(), c.x, c.y, c.width,
        c.height,
        c.kind == DialogControlKind::kCheckButton ? (w.checked(c.id) ? " on" : " off") : "");
  }
}

void printParams(const Rollout& r) {
  std::printf("rollout %d \"%s\" %dx%d %s\n", r.map, r.title.c_str(), r.width, r.height,
              r.open ? "open" : "closed");
  int group = -2;
  for (const RolloutControl& c : r.controls) {
    if (c.kind == RolloutControlKind::kGroupBox) {
      std::printf("  group \"%s\"\n", c.text.c_str());
      group = c.group;
      continue;
    }
    if (c.kind == RolloutControlKind::kLabel || c.kind == RolloutControlKind::kSpinArrows) continue;
    if (c.group != group && c.group < 0) std::printf("  (no group)\n");
    group = c.group;
    const RolloutControl* label = r.labelOf(c.param);
    const std::string text = label ? label->text : c.text;
    std::printf("    %s %s\n", text.c_str(), c.value.c_str());
  }
}

int runRollouts(const GlobalOptions& options) {
  SessionGuard guard;
  TerrainSession session = openTerrainSession(options);
  // The terrain is built before the panel opens, as the viewport shows it built by the time
  // the artist selects it: the status line then reports its grid and solve.
  static_cast<SimpleObject2*>(session.terrain)->UpdateMesh(0);
  CommandPanel& panel = theCommandPanel();
  panel.beginEditing(session.node);
  for (const PanelPage& page : panel.pages()) {
    if (page.window)
      printWindow(*page.window);
    else
      printParams(page.params);
  }
  panel.endEditing();
  closeTerrainSession(options);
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
