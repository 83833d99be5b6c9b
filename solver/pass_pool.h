// The solver's own team for grid passes. An OpenMP parallel region ends only when every thread
// of its team has arrived, also those that found nothing left to do: one thread the system has
// taken off its core holds up the whole region until it runs again, however little the region
// does. The pass pool's threads are kept between jobs, and a job is over when its last row is:
// a pool thread that wakes late finds the pass finished and goes back to sleep, and nobody
// waits for it. Within a job, passes follow one another as in runPassSequence (pass p starts
// once every row of pass p - 1 is done, whoever did it).
#pragma once

#include <cstdint>

namespace trn {

// Rows [y0, y1) of pass p, and the calling thread's start of pass p (progress; it must not touch
// what the rows read or write).
using PassRowsFn = void (*)(const void* ctx, int p, int y0, int y1);
using PassBeginFn = void (*)(const void* ctx, int p);

// Passes 0..passes-1 over rows 0..n-1 on a team of `team` threads (the calling one and team - 1
// of the pool's).
struct PassJob {
  int n = 0, passes = 0, team = 1;
  PassRowsFn rows = nullptr;
  PassBeginFn begin = nullptr;
  const void* ctx = nullptr;
};

// Runs job on the pool and returns true once every row of every pass is done; returns false,
// having run nothing, when the pool is busy with another job (another thread's, or one the
// calling thread runs from inside a row) or cannot be used in this process (a forked child).
bool runOnPassPool(const PassJob& job);

// Whether the calling thread is running a job on the pool (a pass run from inside one of its
// rows then runs on the calling thread alone, as a nested OpenMP region would).
bool inPassPoolJob();

}  // namespace trn
