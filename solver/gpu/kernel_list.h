// The kernels of namespace trn, written once. TRN_KERNEL_LIST(X) expands X(id, shape, function)
// for every kernel in pipeline order: kernel trn::k<id> runs trn::<function> for each thread of
// its launch. The Kernel ids and names (device.h), the CUDA kernels (kernels.cu) and their
// launches (cuda_device.cu) and the simulated device's dispatch (sim_kernels.cpp) are all
// expanded from this list, so none of them can miss a kernel or call the wrong function.
#pragma once

#define TRN_KERNEL_LIST(X)          \
  X(Gen, Cell, genCell)             \
  X(River, Cell, riverCell)         \
  X(Flux, Cell, fluxCell)           \
  X(Water, Cell, waterCell)         \
  X(Erode, Cell, erodeCell)         \
  X(Advect, Cell, advectCell)       \
  X(Drop, Droplet, dropRun)         \
  X(DropClamp, Cell, dropClampCell) \
  X(TOut, Cell, tOutCell)           \
  X(TIn, Cell, tInCell)             \
  X(Smooth, Cell, smoothCell)       \
  X(Dep, Cell, depCell)             \
  X(Up, Up, upCell)                 \
  X(FineOut, FineOut, fineOutCell)  \
  X(UpFlow, UpFlow, upFlowCell)

// The shapes. For each: TRN_<shape>_PARAMS, the kernel's by-value parameters;
// TRN_<shape>_ARGS(a), the same values taken from a trn::gpu::KernelArgs a; and
// TRN_<shape>_RUN(function, ix, iy), the work of the thread whose global index along x and y is
// (ix, iy) (unsigned), including the kernel's bounds check. Two-dimensional shapes have one thread
// per cell of their first parameter g; Droplet has one thread per droplet of the batch.
// clang-format off
#define TRN_Cell_PARAMS Grid g, GenC c, EroC e
#define TRN_Cell_ARGS(a) (a).grid, (a).gen, (a).ero
#define TRN_Cell_RUN(function, ix, iy) TRN_IN_GRID(ix, iy, function(x, y, g, c, e))

#define TRN_Droplet_PARAMS Grid g, DropC d, unsigned offset, unsigned count
#define TRN_Droplet_ARGS(a) (a).grid, (a).drop, (a).offset, (a).count
#define TRN_Droplet_RUN(function, ix, iy) \
  if ((ix) < count) function(offset + (ix), g, d);

#define TRN_Up_PARAMS Grid g, GenC fineGen, GenC coarseGen, UpC u
#define TRN_Up_ARGS(a) (a).grid, (a).gen, (a).coarseGen, (a).up
#define TRN_Up_RUN(function, ix, iy) TRN_IN_GRID(ix, iy, function(x, y, g, fineGen, coarseGen, u))

#define TRN_FineOut_PARAMS Grid g, const float* snapshot
#define TRN_FineOut_ARGS(a) (a).grid, (a).field
#define TRN_FineOut_RUN(function, ix, iy) TRN_IN_GRID(ix, iy, function(x, y, g, snapshot))

#define TRN_UpFlow_PARAMS Grid g, const float* coarseDropFlow, int coarseN, float ratio
#define TRN_UpFlow_ARGS(a) (a).grid, (a).field, (a).coarseN, (a).ratio
#define TRN_UpFlow_RUN(function, ix, iy) \
  TRN_IN_GRID(ix, iy, function(x, y, g, coarseDropFlow, coarseN, ratio))
// clang-format on

// `call` for the thread's cell (x, y) when it lies inside the n x n grid of g.
#define TRN_IN_GRID(ix, iy, call)                                 \
  {                                                               \
    const int x = static_cast<int>(ix), y = static_cast<int>(iy); \
    if (x < g.n && y < g.n) call;                                 \
  }
