// The team of a parallel pass on a busy machine. A pass is done when its last row is, so a team
// thread that shares its core with another program's thread (and so runs only part of the
// time, in slices of milliseconds) holds up every pass it takes part in. While a quarter of the
// team's CPUs or more have nothing else to run, a team just as large as those free CPUs is
// faster than a larger one; when fewer are free, nearly every thread shares a core whatever the
// team's size, and the whole team takes the larger share of the machine. Which CPUs are free is
// read from the system's count of runnable threads less this process's team, at most every
// kBusySampleMs, as the median of the last readings. Rows are independent and reductions exact,
// so the size never changes a result.
#pragma once

#include <omp.h>

namespace trn {

constexpr int kBusySampleMs = 20;

// The team for `requested` threads on `usable` CPUs of which other programs keep `othersRunnable`
// threads runnable (-1: not known).
int busyTeam(int requested, int usable, int othersRunnable);

// The team for a parallel pass that would have omp_get_max_threads() threads: busyTeam with the
// latest reading of the machine (taken now if the last one is older than kBusySampleMs).
int passTeam();

// Called by one thread of a team of `team` threads as the team starts a pass: reads the system's
// runnable threads if the last reading is older than kBusySampleMs (while the team runs, each of
// its threads is running or waiting for a CPU, so the rest are other programs').
void sampleInTeam(int team);

// The same from inside a parallel region: the region's first thread reads for its team.
inline void sampleThisTeam() {
  if (omp_get_thread_num() == 0 && omp_get_num_threads() > 1) sampleInTeam(omp_get_num_threads());
}

// Turns the sizing off (every pass takes omp_get_max_threads()) or on again; on by default.
void setBusyTeam(bool on);
bool busyTeamOn();

}  // namespace trn
