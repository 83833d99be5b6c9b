// The host's progress bar: one at a time, opened with a title, moved with a percentage and a
// caption, asked whether the user pressed its cancel button, and closed. There is no window in
// this host: the application shows it through a display it installs (geolume: a line on the
// terminal) and passes the user's cancel on (geolume: Ctrl-C). Every call is recorded for the
// caller. Main thread only, except SetCancel.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "host/api.h"

// Shows the bar; the application's.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  virtual void started(const std::string& title) = 0;
  virtual void updated(int percent, const std::string& caption) = 0;
  virtual void ended() = 0;
};

struct ProgressStep {
  int percent;
  std::string caption;
};

class GEOLUME_HOST_API ProgressBar {
 public:
  // Opens the bar; the cancel button starts released.
  void ProgressStart(const std::string& title);
  void ProgressUpdate(int percent, const std::string& caption);
  void ProgressEnd();
  // Whether the user pressed cancel since the bar opened.
  bool GetCancel() const { return cancel_.load(std::memory_order_relaxed); }
  // The user's cancel. Lock-free, so a signal handler may call it.
  void SetCancel(bool on) { cancel_.store(on, std::memory_order_relaxed); }

  // The display (not owned; null for none).
  void setDisplay(ProgressDisplay* display) { display_ = display; }
  ProgressDisplay* display() const { return display_; }

  bool isOpen() const { return open_; }
  int startCount() const { return starts_; }
  int endCount() const { return ends_; }
  const std::string& title() const { return title_; }
  // The updates since the bar last opened.
  const std::vector<ProgressStep>& updates() const { return updates_; }

 private:
  std::atomic<bool> cancel_{false};
  ProgressDisplay* display_ = nullptr;
  bool open_ = false;
  int starts_ = 0, ends_ = 0;
  std::string title_;
  std::vector<ProgressStep> updates_;
};

GEOLUME_HOST_API ProgressBar& theProgressBar();
