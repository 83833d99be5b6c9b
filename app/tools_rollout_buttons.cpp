// Pressing a Tools rollout button through the command panel; the script log is compared before
// and after, so only the scripts of this press are returned.
#include "app/tools_rollout_buttons.h"

#include "host/command_panel.h"
#include "host/scene.h"
#include "host/ui_log.h"

namespace geolume {

std::vector<std::string> pressToolsButton(const TerrainSession& s, const char* text) {
  theScene().SelectNode(s.node);
  CommandPanel& panel = theCommandPanel();
  panel.beginEditing(s.node);
  RolloutWindow* window = panel.window(kToolsRolloutTitle);
  const DialogControl* button = nullptr;
  if (window)
    for (const DialogControl& c : window->dialog().controls)
      if (c.kind == DialogControlKind::kButton && c.text == text) button = &c;
  if (!button) {
    panel.endEditing();
    throw CommandError(std::string("the terrain's Tools rollout has no button \"") + text + "\"");
  }
  const size_t before = theUiLog().scripts().size();
  panel.click(window, button->id);
  panel.endEditing();
  const std::vector<std::string>& all = theUiLog().scripts();
  return std::vector<std::string>(all.begin() + long(before), all.end());
}

}  // namespace geolume
