// The kernels of namespace trn, one definition per entry of kernel_list.h: the thread's global
// index, the bounds check of its shape and the stage's shared per-cell (or per-droplet) function.
#include "solver/droplets.h"
#include "solver/generation.h"
#include "solver/gpu/kernels.cuh"
#include "solver/hydraulic.h"
#include "solver/pipeline.h"
#include "solver/refine.h"
#include "solver/river.h"
#include "solver/thermal.h"

namespace trn {

#define TRN_DEFINE_KERNEL(id, shape, function)                           \
  __global__ void k##id(TRN_##shape##_PARAMS) {                          \
    TRN_##shape##_RUN(function, (blockIdx.x * blockDim.x + threadIdx.x), \
                      (blockIdx.y * blockDim.y + threadIdx.y))           \
  }
TRN_KERNEL_LIST(TRN_DEFINE_KERNEL)
#undef TRN_DEFINE_KERNEL

}  // namespace trn
