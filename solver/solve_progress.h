// Progress of a solve for a caller that shows it: the stage running and how far it has come.
// Reported on the solving thread between grid passes (never inside a parallel region); without a
// reporter it costs one test of a pointer per pass. Results never depend on it.
#pragma once

struct SolveProgress {
  // stage: "generate", "river", "hydraulic", "droplets", "thermal", "smooth" or "refine";
  // done of total steps of that stage finished.
  void (*report)(void* user, const char* stage, int done, int total) = nullptr;
  void* user = nullptr;
};

inline void reportSolveProgress(const SolveProgress* p, const char* stage, int done, int total) {
  if (p && p->report) p->report(p->user, stage, done, total);
}
