// Lifetime of the GPU back end's process-wide device buffers: releaseGpuBuffers, for the
// plug-in's shutdown (declared with the other solve entry points).
#pragma once

#include "solver/solve.h"
