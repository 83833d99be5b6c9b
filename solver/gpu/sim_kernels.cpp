// Kernel launches on the CPU, for the simulated device: every thread of the launch geometry in
// index order, each with the index arithmetic, bounds check and per-cell call of its CUDA kernel,
// all expanded from kernel_list.h like the kernels themselves.
#include "solver/droplets.h"
#include "solver/generation.h"
#include "solver/gpu/kernel_list.h"
#include "solver/gpu/sim_device.h"
#include "solver/hydraulic.h"
#include "solver/pipeline.h"
#include "solver/refine.h"
#include "solver/river.h"
#include "solver/thermal.h"

namespace trn::gpu {

namespace {

// thread(ix, iy) for every thread of the launch: blocks, then threads within a block, each in
// z, y, x order; (ix, iy) is the thread's global index as a kernel computes it.
template <typename Thread>
void forEachThread(Dim3 grid, Dim3 block, const Thread& thread) {
  for (uint32_t bz = 0; bz < grid.z; ++bz)
    for (uint32_t by = 0; by < grid.y; ++by)
      for (uint32_t bx = 0; bx < grid.x; ++bx)
        for (uint32_t tz = 0; tz < block.z; ++tz)
          for (uint32_t ty = 0; ty < block.y; ++ty)
            for (uint32_t tx = 0; tx < block.x; ++tx) thread(bx * block.x + tx, by * block.y + ty);
}

}  // namespace

void simulateLaunch(Kernel k, Dim3 grid, Dim3 block, const KernelArgs& a) {
  // The kernel's parameters are taken from a once per launch, as the launch passes them.
  switch (k) {
#define TRN_SIMULATE(id, shape, function)                                         \
  case Kernel::id:                                                                \
    [&](TRN_##shape##_PARAMS) {                                                   \
      forEachThread(grid, block, [&](uint32_t ix, [[maybe_unused]] uint32_t iy) { \
        TRN_##shape##_RUN(function, ix, iy)                                       \
      });                                                                         \
    }(TRN_##shape##_ARGS(a));                                                     \
    break;
    TRN_KERNEL_LIST(TRN_SIMULATE)
#undef TRN_SIMULATE
  }
}

}  // namespace trn::gpu
