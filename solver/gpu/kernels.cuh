// Declarations of the fifteen kernels of namespace trn (nvcc only). Each kernel computes its
// thread's index, checks it against the grid (or the droplet count) and calls the stage's
// shared per-cell function; launch geometry and order are the host side's (gpu_solve.cpp).
#pragma once

#include <cstdint>

#include "solver/kernel_records.h"

namespace trn {

__global__ void kGen(Grid g, GenC c, EroC e);
__global__ void kRiver(Grid g, GenC c, EroC e);
__global__ void kFlux(Grid g, GenC c, EroC e);
__global__ void kWater(Grid g, GenC c, EroC e);
__global__ void kErode(Grid g, GenC c, EroC e);
__global__ void kAdvect(Grid g, GenC c, EroC e);
__global__ void kDrop(Grid g, DropC d, unsigned offset, unsigned count);
__global__ void kDropClamp(Grid g, GenC c, EroC e);
__global__ void kTOut(Grid g, GenC c, EroC e);
__global__ void kTIn(Grid g, GenC c, EroC e);
__global__ void kSmooth(Grid g, GenC c, EroC e);
__global__ void kDep(Grid g, GenC c, EroC e);
__global__ void kUp(Grid fine, GenC fineGen, GenC coarseGen, UpC u);
__global__ void kFineOut(Grid fine, const float* snapshot);
__global__ void kUpFlow(Grid fine, const float* coarseDropFlow, int coarseN, float ratio);

// The cell of this thread in a 2-D launch; false outside the n x n grid.
__device__ inline bool threadCell(int n, int& x, int& y) {
  x = static_cast<int>(blockIdx.x * blockDim.x + threadIdx.x);
  y = static_cast<int>(blockIdx.y * blockDim.y + threadIdx.y);
  return x < n && y < n;
}

// Defines the per-cell kernel name(Grid, GenC, EroC) declared above: one thread per cell of g,
// calling cell(x, y, g, c, e) for the cells inside the grid.
#define TRN_CELL_KERNEL(name, cell)                 \
  __global__ void name(Grid g, GenC c, EroC e) {    \
    int x, y;                                       \
    if (threadCell(g.n, x, y)) cell(x, y, g, c, e); \
  }

}  // namespace trn
