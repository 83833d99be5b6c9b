// Command modes: what the viewport mouse does. The host keeps a stack of modes; the top one is
// current and receives the mouse through its callback. Pushing a mode exits the one below and
// enters the new one; popping or deleting the current mode exits it and re-enters the one below.
#pragma once

#include <vector>

#include "host/api.h"
#include "host/mouse_input.h"

// Command classes a mode belongs to.
constexpr int kViewportCommandClass = 1;
constexpr int kModifyCommandClass = 10;

// What the host shows in the foreground while a mode runs; modes that edit the selected objects
// share the host's selected-object callback.
class GEOLUME_HOST_API ChangeForegroundCallback {
 public:
  virtual ~ChangeForegroundCallback() = default;
};
GEOLUME_HOST_API ChangeForegroundCallback* changeForegroundSelected();

class GEOLUME_HOST_API CommandMode {
 public:
  virtual ~CommandMode() = default;
  virtual int Class() = 0;
  // The mode this one works under, 0 for none.
  virtual int SuperMode() { return 0; }
  virtual int ID() = 0;
  // The mouse callback and the number of points of one of its mouse sequences.
  virtual MouseCallBack* MouseProc(int* numPoints) = 0;
  virtual ChangeForegroundCallback* ChangeFGProc() = 0;
  // Whether entering this mode after oldMode changes the foreground.
  virtual bool ChangeFG(CommandMode* oldMode) = 0;
  virtual void EnterMode() = 0;
  virtual void ExitMode() = 0;
};

class GEOLUME_HOST_API CommandModeStack {
 public:
  void PushCommandMode(CommandMode* mode);
  // Removes the current mode.
  void PopCommandMode();
  // Removes every entry of mode from the stack (a mode whose code goes away).
  void DeleteMode(CommandMode* mode);
  // The current mode, or null when the stack is empty.
  CommandMode* GetCommandMode() const { return stack_.empty() ? nullptr : stack_.back(); }
  int size() const { return int(stack_.size()); }
  // How often entering a mode changed the foreground.
  int foregroundChanges() const { return foregroundChanges_; }

 private:
  std::vector<CommandMode*> stack_;
  int foregroundChanges_ = 0;
};
