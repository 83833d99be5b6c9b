// GPU-first solve with CPU fall-back, timed with a steady clock around both attempts.
#include "solver/gpu/fallback.h"

#include <chrono>

#include "solver/solve.h"

namespace {

template <typename GpuSolve>
void timedSolve(const SolveSettings& s, SolveResult& result, GpuSolve gpu) {
  const auto start = std::chrono::steady_clock::now();
  if (!s.useGPU || !gpu()) solveCpu(s, result);
  const auto end = std::chrono::steady_clock::now();
  result.solveMs = static_cast<double>(
                       std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()) /
                   1e6;
  reportSolveProgress(s.progress, "done", 1, 1);
}

}  // namespace

void solveWithFallback(const SolveSettings& s, SolveResult& result) {
  timedSolve(s, result, [&] { return solveGpu(s, result); });
}

namespace trn::gpu {

void solveWithFallback(Device& dev, GpuState& state, const SolveSettings& s, SolveResult& result) {
  timedSolve(s, result, [&] { return solveOnDevice(dev, state, s, result); });
}

}  // namespace trn::gpu
