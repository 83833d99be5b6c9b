// The handler touches atomics and makes system calls only (write, unlink, rmdir, _exit), so it
// is safe whichever thread the signal lands on and whatever that thread was doing.
#include "app/cancel_signals.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/progress.h"
#include "host/temporary_list.h"

namespace geolume {

namespace {

std::atomic<int> gSignals{0};
std::atomic<ProgressBar*> gBar{nullptr};
std::atomic<bool> gHeld{false};
bool gTerminal = false;

void say(const char* text, size_t length) {
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, length);
}

template <size_t N>
void say(const char (&text)[N]) {
  say(text, N - 1);
}

void onCancelSignal(int) {
  const int count = gSignals.fetch_add(1) + 1;
  if (gHeld.load()) return;
  ProgressBar* bar = gBar.load();
  if (gTerminal) say("\n");
  if (count == 1 && bar) {
    bar->SetCancel(true);
    say("geolume: cancelling after this step (a second Ctrl-C stops at once)\n");
    return;
  }
  host::removeListedTemporaries();
  say("geolume: error: CANCELLED (no file was left half-written)\n");
  ::_exit(1);
}

}  // namespace

void installCancelSignals() {
  gTerminal = ::isatty(STDERR_FILENO) == 1;
  struct sigaction action {};
  action.sa_handler = onCancelSignal;
  sigemptyset(&action.sa_mask);
  // The other signal waits while the handler runs: a SIGTERM during a Ctrl-C is its second.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = SA_RESTART;
  for (const int sig : {SIGINT, SIGTERM}) ::sigaction(sig, &action, nullptr);
}

void setCancellableBar(ProgressBar* bar) {
  gBar.store(bar);
}

bool cancelSignalSeen() {
  return gSignals.load() > 0;
}

bool holdCancelSignals() {
  gHeld.store(true);
  return cancelSignalSeen();
}

void holdForTestAt(const char* point) {
  const char* hold = std::getenv("GEOLUME_TEST_HOLD");
  if (!hold) return;
  const std::string spec = hold;
  const size_t colon = spec.rfind(':');
  if (spec.substr(0, colon) != point) return;
  const int wanted = colon == std::string::npos ? 1 : std::atoi(spec.c_str() + colon + 1);
  std::fprintf(stderr, "geolume: holding at %s\n", point);
  std::fflush(stderr);
  for (int waited = 0; gSignals.load() < wanted && waited < 3000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace geolume
