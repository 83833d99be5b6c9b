// The solve entry points: the whole pipeline on the CPU or on the GPU, the GPU-first solve with
// CPU fall-back and timing that callers use, and the release of the GPU's device buffers.
#pragma once

#include "solver/settings.h"

// Whole solve on the CPU; fills every field of result but solveMs.
void solveCpu(const SolveSettings& s, SolveResult& result);

// Same on the GPU; false when no usable device exists or any device call fails (nothing in
// result may then be relied on).
bool solveGpu(const SolveSettings& s, SolveResult& result);

// The solve as callers run it: solveGpu first when s.useGPU is set, solveCpu when it is clear
// or the GPU declines, so a result always exists. Writes result.solveMs: steady-clock time of
// the whole call, a declined GPU attempt included.
void solveWithFallback(const SolveSettings& s, SolveResult& result);

// Frees the GPU back end's four device buffers and sets their pointers and capacities to zero.
// Called once from the plug-in's shutdown; a later GPU solve would allocate them anew.
void releaseGpuBuffers();
