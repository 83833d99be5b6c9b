// Declarations of the kernels of namespace trn (nvcc only), expanded from kernel_list.h. Each
// kernel computes its thread's index, checks it against the grid (or the droplet count) and calls
// the stage's shared per-cell function; launch geometry and order are the host side's
// (gpu_solve.cpp).
#pragma once

#include <cstdint>

#include "solver/gpu/kernel_list.h"
#include "solver/kernel_records.h"

namespace trn {

#define TRN_DECLARE_KERNEL(id, shape, function) __global__ void k##id(TRN_##shape##_PARAMS);
TRN_KERNEL_LIST(TRN_DECLARE_KERNEL)
#undef TRN_DECLARE_KERNEL

}  // namespace trn
