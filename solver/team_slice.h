// Short scheduler time slices for the threads of a solve's team. The team meets at every grid
// pass: a pass is done only when its last row is, so a thread that the system has taken off its
// core for another program's time slice (several milliseconds by default) holds every pass it
// is in by that much, and a pass lasts well under a millisecond. With a short slice requested, a
// thread that wakes for the next pass is run at once instead of waiting for the slice of what
// runs on its core to end, and a thread that has run its share gives the core back sooner: the
// process keeps its fair share of the machine (the slice changes when a thread runs, not how
// much), but in pieces small enough for the passes. Results never depend on it.
#pragma once

#include <atomic>
#include <cstdint>

namespace trn {

// The slice the team's threads ask for, in nanoseconds; 0 keeps the system's own. The kernel
// takes 100 microseconds at the least.
constexpr uint64_t kTeamSliceNs = 100000;

namespace detail {
extern std::atomic<uint64_t> teamSliceNs;
// The slice the calling thread last asked for (0: none), kept as thread-specific data rather
// than a thread_local: the plug-in is loaded at run time, where a thread_local is dynamic TLS,
// which LeakSanitizer's tracer cannot scan at exit, and the static TLS left for loaded modules
// is too small to count on.
uint64_t threadSlice();
void applyThreadSlice(uint64_t ns);
}  // namespace detail

// Sets the slice the team's threads ask for from their next pass on (0: the system's own).
// For comparing the two; the solver's default is kTeamSliceNs.
void setTeamSlice(uint64_t ns);
uint64_t teamSlice();

// Called by each thread of a team as it starts its share of a pass: asks for the team's slice
// the first time (and again after setTeamSlice changes it); otherwise one look at the thread's
// own record.
inline void joinTeamSlice() {
  const uint64_t ns = detail::teamSliceNs.load(std::memory_order_relaxed);
  if (detail::threadSlice() != ns) detail::applyThreadSlice(ns);
}

}  // namespace trn
