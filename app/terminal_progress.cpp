// While the bar is open it is the one a first Ctrl-C or SIGTERM cancels (app/cancel_signals).
#include "app/terminal_progress.h"

#include <unistd.h>

#include <cstdio>

#include "app/cancel_signals.h"
#include "host/core.h"

namespace geolume {

TerminalProgress::TerminalProgress(bool quiet)
    : quiet_(quiet), terminal_(::isatty(STDERR_FILENO) == 1) {
  GetCOREInterface()->progress().setDisplay(this);
}

TerminalProgress::~TerminalProgress() {
  restoreInterrupt();
  ProgressBar& bar = GetCOREInterface()->progress();
  if (bar.display() == this) bar.setDisplay(nullptr);
}

void TerminalProgress::started(const std::string& title) {
  title_ = title;
  setCancellableBar(&GetCOREInterface()->progress());
  handling_ = true;
  if (!quiet_ && !terminal_) std::fprintf(stderr, "%s\n", title.c_str());
  std::fflush(stderr);
}

void TerminalProgress::updated(int percent, const std::string& caption) {
  holdForTestAt(caption.c_str());
  if (quiet_) return;
  if (terminal_)
    std::fprintf(stderr, "\r\033[K%s: %3d%% %s", title_.c_str(), percent, caption.c_str());
  else
    std::fprintf(stderr, "%3d%% %s\n", percent, caption.c_str());
  std::fflush(stderr);
}

void TerminalProgress::ended() {
  restoreInterrupt();
  if (quiet_) return;
  std::fprintf(stderr, terminal_ ? "\r\033[K" : "end\n");
  std::fflush(stderr);
}

void TerminalProgress::restoreInterrupt() {
  if (!handling_) return;
  setCancellableBar(nullptr);
  handling_ = false;
}

}  // namespace geolume
