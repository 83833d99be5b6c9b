// One thread of each kernel on the CPU, for the simulated device: the same index arithmetic,
// bounds checks and per-cell calls as the CUDA kernels in the .cu files of this folder.
#include "solver/droplets.h"
#include "solver/generation.h"
#include "solver/gpu/sim_device.h"
#include "solver/hydraulic.h"
#include "solver/pipeline.h"
#include "solver/refine.h"
#include "solver/river.h"
#include "solver/thermal.h"

namespace trn::gpu {

void simulateThread(Kernel k, Dim3 block, Dim3 blockDim, Dim3 thread, const KernelArgs& a) {
  if (k == Kernel::Drop) {
    const uint32_t t = block.x * blockDim.x + thread.x;
    if (t < a.count) dropRun(a.offset + t, a.grid, a.drop);
    return;
  }
  const int x = static_cast<int>(block.x * blockDim.x + thread.x);
  const int y = static_cast<int>(block.y * blockDim.y + thread.y);
  const Grid& g = a.grid;
  if (x >= g.n || y >= g.n) return;
  switch (k) {
    case Kernel::Gen:
      genCell(x, y, g, a.gen, a.ero);
      break;
    case Kernel::River:
      riverCell(x, y, g, a.gen, a.ero);
      break;
    case Kernel::Flux:
      fluxCell(x, y, g, a.gen, a.ero);
      break;
    case Kernel::Water:
      waterCell(x, y, g, a.gen, a.ero);
      break;
    case Kernel::Erode:
      erodeCell(x, y, g, a.gen, a.ero);
      break;
    case Kernel::Advect:
      advectCell(x, y, g, a.gen, a.ero);
      break;
    case Kernel::DropClamp:
      dropClampCell(x, y, g, a.gen, a.ero);
      break;
    case Kernel::TOut:
      tOutCell(x, y, g, a.gen, a.ero);
      break;
    case Kernel::TIn:
      tInCell(x, y, g, a.gen, a.ero);
      break;
    case Kernel::Smooth:
      smoothCell(x, y, g, a.gen, a.ero);
      break;
    case Kernel::Dep:
      depCell(x, y, g, a.gen, a.ero);
      break;
    case Kernel::Up:
      upCell(x, y, g, a.gen, a.coarseGen, a.up);
      break;
    case Kernel::FineOut:
      fineOutCell(x, y, g, a.field);
      break;
    case Kernel::UpFlow:
      upFlowCell(x, y, g, a.field, a.coarseN, a.ratio);
      break;
    case Kernel::Drop:
      break;
  }
}

}  // namespace trn::gpu
