// Solve settings for the solver tests, built one way: a new terrain's settings at a chosen
// resolution, optionally with every iterated stage switched off; and a guard that restores the
// OpenMP thread count a test changes.
#pragma once

#include <omp.h>

#include "solver/settings.h"

namespace trn::testing {

// A new terrain's settings (every stage with its default strength) at resolution n.
inline SolveSettings defaultSettings(int n) {
  SolveSettings s;
  s.resolution = n;
  return s;
}

// The same with no iterated stage: no hydraulic iterations, droplets, thermal or smoothing
// passes, and no thermal passes on a refined grid. Generation and river carving still run.
inline SolveSettings quietSettings(int n) {
  SolveSettings s = defaultSettings(n);
  s.erosionIters = 0;
  s.droplets = 0;
  s.thermalIters = 0;
  s.smoothIters = 0;
  s.detailErosion = 0;
  return s;
}

// Runs the rest of a test with n OpenMP threads; the previous count comes back at scope end.
struct ThreadCount {
  int saved = omp_get_max_threads();
  explicit ThreadCount(int n) { omp_set_num_threads(n); }
  ~ThreadCount() { omp_set_num_threads(saved); }
};

}  // namespace trn::testing
