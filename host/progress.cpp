// Progress bar bookkeeping; the display, when installed, is told of every call.
#include "host/progress.h"

void ProgressBar::ProgressStart(const std::string& title) {
  SetCancel(false);
  open_ = true;
  ++starts_;
  title_ = title;
  updates_.clear();
  if (display_) display_->started(title);
}

void ProgressBar::ProgressUpdate(int percent, const std::string& caption) {
  updates_.push_back({percent, caption});
  if (display_) display_->updated(percent, caption);
}

void ProgressBar::ProgressEnd() {
  if (!open_) return;
  open_ = false;
  ++ends_;
  if (display_) display_->ended();
}

ProgressBar& theProgressBar() {
  static ProgressBar bar;
  return bar;
}
