// Runnable threads come from /proc/loadavg (its fourth field counts the runnable scheduling
// entities of the whole system, this reader included) less this process's own threads that are
// running or runnable (/proc/self/task/*/stat, state R). Threads of other programs on CPUs this
// process may not use are counted in proportion to the CPUs it may use. Elsewhere nothing is
// read and every pass takes the whole team.
#include "solver/busy_team.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

#if defined(__linux__)
#include <unistd.h>
#include <sched.h>
#endif

namespace trn {
namespace {

std::atomic<bool> enabled{true};
std::atomic<int64_t> sampledAt{INT64_MIN / 2};  // steady-clock milliseconds of the last reading
// The last kSamples readings of other programs' runnable threads (-1: none yet); a pass takes
// their median, since one reading can catch a team thread asleep or a program starting.
constexpr int kSamples = 5;
std::atomic<int> samples[kSamples] = {-1, -1, -1, -1, -1};
std::atomic<int> nextSample{0};

int othersMedian() {
  int v[kSamples], count = 0;
  for (const auto& s : samples) {
    const int x = s.load(std::memory_order_relaxed);
    if (x >= 0) v[count++] = x;
  }
  if (count == 0) return -1;
  std::sort(v, v + count);
  return v[count / 2];
}
std::atomic<bool> sampling{false};

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

#if defined(__linux__)
int systemRunnable() {
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  if (!f) return -1;
  double a, b, c;
  int runnable = -1, total = 0;
  if (std::fscanf(f, "%lf %lf %lf %d/%d", &a, &b, &c, &runnable, &total) != 5) runnable = -1;
  std::fclose(f);
  return runnable;
}

int cpusOfMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
}
#endif

}  // namespace

int busyTeam(int requested, int usable, int others) {
  if (requested <= 1 || usable <= 0 || others < 0) return std::max(requested, 1);
  const int freeCpus = std::max(0, usable - others);
  if (freeCpus >= requested) return requested;
  // A quarter of the team's CPUs or more free: the free ones alone; fewer: the whole team.
  if (4 * freeCpus >= requested) return freeCpus;
  return requested;
}

int passTeam() {
  const int requested = omp_get_max_threads();
  if (requested <= 1 || !enabled.load(std::memory_order_relaxed)) return requested;
  static const int usable = [] {
#if defined(__linux__)
    const int mask = cpusOfMask();
    return mask > 0 ? mask : omp_get_num_procs();
#else
    return omp_get_num_procs();
#endif
  }();
  return busyTeam(requested, usable, othersMedian());
}

void sampleInTeam(int team) {
  if (!enabled.load(std::memory_order_relaxed)) return;
  const int64_t now = nowMs();
  if (now - sampledAt.load(std::memory_order_relaxed) < kBusySampleMs ||
      sampling.exchange(true, std::memory_order_acquire))
    return;
#if defined(__linux__)
  // Every thread of the team is running or waiting for a CPU now: the rest are other programs'.
  const int system = systemRunnable();
  int others = system < 0 ? -1 : std::max(0, system - team);
  const int online = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  const int mask = cpusOfMask();
  if (others > 0 && online > 0 && mask > 0 && mask < online)
    others = static_cast<int>((static_cast<int64_t>(others) * mask + online - 1) / online);
  const int k = nextSample.fetch_add(1, std::memory_order_relaxed) % kSamples;
  samples[k].store(others, std::memory_order_relaxed);
#endif
  sampledAt.store(now, std::memory_order_relaxed);
  sampling.store(false, std::memory_order_release);
}

void setBusyTeam(bool on) {
  enabled.store(on, std::memory_order_relaxed);
}
bool busyTeamOn() {
  return enabled.load(std::memory_order_relaxed);
}

}  // namespace trn
