// The command-mode stack: only the top mode is entered; the host enters and exits modes as they
// come to and leave the top.
#include "host/command_mode.h"

#include <algorithm>

#include "host/core.h"

ChangeForegroundCallback* changeForegroundSelected() {
  static auto* selected = new ChangeForegroundCallback;
  return selected;
}

void CommandModeStack::PushCommandMode(CommandMode* mode) {
  if (!mode) return;
  CommandMode* old = GetCommandMode();
  if (old) old->ExitMode();
  stack_.push_back(mode);
  if (mode->ChangeFG(old)) ++foregroundChanges_;
  mode->EnterMode();
}

void CommandModeStack::PopCommandMode() {
  if (stack_.empty()) return;
  CommandMode* old = stack_.back();
  old->ExitMode();
  stack_.pop_back();
  if (CommandMode* now = GetCommandMode()) {
    if (now->ChangeFG(old)) ++foregroundChanges_;
    now->EnterMode();
  }
}

void CommandModeStack::DeleteMode(CommandMode* mode) {
  if (!mode || std::find(stack_.begin(), stack_.end(), mode) == stack_.end()) return;
  if (GetCommandMode() == mode) {
    // The current entry goes through the ordinary exit; deeper entries just vanish.
    PopCommandMode();
    DeleteMode(mode);
    return;
  }
  std::erase(stack_, mode);
}
