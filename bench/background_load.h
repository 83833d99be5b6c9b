// A reproducible busy machine for the load benchmarks: K child processes that each spin on the
// floating-point unit, touching no memory, until the benchmark stops them. They are separate
// processes, as the other programs of a busy machine are, so they neither share the solver's
// OpenMP runtime nor count in its CPU time. Each is the benchmark program started afresh with
// kSpinnerArg (its main calls spinIfAsked first): a forked copy would share the benchmark's pages
// copy-on-write, so that every page the benchmark wrote next would first be copied (a pass over
// a grid made before the load started took seconds), and it would inherit the scheduling
// settings of the thread that forked it.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

namespace bench {

constexpr const char* kSpinnerArg = "--background-load-spinner";

class BackgroundLoad {
 public:
  explicit BackgroundLoad(int spinners) {
    char self[] = "/proc/self/exe";
    char arg[64];
    std::snprintf(arg, sizeof(arg), "%s", kSpinnerArg);
    char* argv[] = {self, arg, nullptr};
    for (int k = 0; k < spinners; ++k) {
      pid_t pid = 0;
      if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) == 0)
        children_.push_back(pid);
      else
        std::fprintf(stderr, "background load: could not start a spinner\n");
    }
  }
  ~BackgroundLoad() {
    for (pid_t pid : children_) kill(pid, SIGKILL);
    for (pid_t pid : children_) waitpid(pid, nullptr, 0);
  }
  BackgroundLoad(const BackgroundLoad&) = delete;
  BackgroundLoad& operator=(const BackgroundLoad&) = delete;

  int spinners() const { return static_cast<int>(children_.size()); }

  // The spinner: dies with the benchmark that started it, spins until killed.
  [[noreturn]] static void spin() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) _exit(0);  // the benchmark ended before the line above
    volatile float x = 1.0f;
    for (;;) x = x * 0.999999f + 1.0f;
  }

 private:
  std::vector<pid_t> children_;
};

// First thing in main: a program started as a spinner spins and never returns.
inline void spinIfAsked(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kSpinnerArg) == 0) BackgroundLoad::spin();
}

// The system's one-minute load average (/proc/loadavg), -1 when it cannot be read.
inline double loadAverage() {
  double load = -1.0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1.0;
    std::fclose(f);
  }
  return load;
}

// The machine's CPU time counters so far (/proc/stat's first line: user, nice, system, idle,
// iowait, irq, softirq, steal), all zero when they cannot be read.
struct CpuTimes {
  unsigned long long t[8] = {};
  static CpuTimes now() {
    CpuTimes c;
    if (std::FILE* f = std::fopen("/proc/stat", "r")) {
      if (std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &c.t[0], &c.t[1], &c.t[2],
                      &c.t[3], &c.t[4], &c.t[5], &c.t[6], &c.t[7]) != 8)
        c = CpuTimes{};
      std::fclose(f);
    }
    return c;
  }
};

// Share of the CPU time between two readings that the hypervisor gave to other guests (steal):
// on a shared host a machine without load of its own is not quiet. 0 when nothing was counted.
inline double stealShare(const CpuTimes& before, const CpuTimes& after) {
  unsigned long long total = 0;
  for (int k = 0; k < 8; ++k) total += after.t[k] - before.t[k];
  return total ? static_cast<double>(after.t[7] - before.t[7]) / static_cast<double>(total) : 0.0;
}

}  // namespace bench
