// The CUDA runtime behind trn::gpu::Device (cuda_device.cu, built only with CUDA).
#pragma once

#include "solver/gpu/device.h"

namespace trn::gpu {

// The process's CUDA device object; every operation goes to the default stream of the
// runtime's default device (device 0).
Device& cudaDevice();

}  // namespace trn::gpu
