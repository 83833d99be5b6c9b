// Ctrl-C while the bar is open sets the host bar's cancel flag (an atomic store, safe in a
// signal handler) and says so with one write(2); the handler resets itself, so a second Ctrl-C
// interrupts as usual.
#include "app/terminal_progress.h"

#include <unistd.h>

#include <cstdio>

#include "host/core.h"

namespace geolume {

namespace {

ProgressBar* gInterruptedBar = nullptr;

void onInterrupt(int) {
  if (gInterruptedBar) gInterruptedBar->SetCancel(true);
  static const char kNote[] = "\ngeolume: cancelling after this step (Ctrl-C again to stop now)\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
}

}  // namespace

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
  gInterruptedBar = &GetCOREInterface()->progress();
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  handling_ = ::sigaction(SIGINT, &action, &previous_) == 0;
  if (!quiet_ && !terminal_) std::fprintf(stderr, "%s\n", title.c_str());
  std::fflush(stderr);
}

void TerminalProgress::updated(int percent, const std::string& caption) {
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
  ::sigaction(SIGINT, &previous_, nullptr);
  handling_ = false;
  gInterruptedBar = nullptr;
}

}  // namespace geolume
