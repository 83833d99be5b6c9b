// The solve as its callers run it: the GPU first when useGPU is set, the CPU when it is clear
// or the GPU path fails, so a result always exists. Timing is included; the cache key is the
// caller's.
#pragma once

#include "solver/gpu/device.h"
#include "solver/gpu/gpu_solve.h"
#include "solver/records.h"

// Solves s into result with solveGpu / solveCpu and writes result.solveMs (steady clock, the
// whole call including a failed GPU attempt).
void solveWithFallback(const SolveSettings& s, SolveResult& result);

namespace trn::gpu {

// Same on a given device and state (tests use the simulated device).
void solveWithFallback(Device& dev, GpuState& state, const SolveSettings& s, SolveResult& result);

}  // namespace trn::gpu
