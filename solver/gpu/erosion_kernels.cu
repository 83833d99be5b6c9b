// Kernels of the grid erosion stages: the four hydraulic passes, the two thermal passes,
// smoothing and the height change, one thread per cell.
#include "solver/gpu/kernels.cuh"
#include "solver/hydraulic.h"
#include "solver/pipeline.h"
#include "solver/thermal.h"

namespace trn {

__global__ void kFlux(Grid g, GenC c, EroC e) {
  int x, y;
  if (threadCell(g.n, x, y)) fluxCell(x, y, g, c, e);
}

__global__ void kWater(Grid g, GenC c, EroC e) {
  int x, y;
  if (threadCell(g.n, x, y)) waterCell(x, y, g, c, e);
}

__global__ void kErode(Grid g, GenC c, EroC e) {
  int x, y;
  if (threadCell(g.n, x, y)) erodeCell(x, y, g, c, e);
}

__global__ void kAdvect(Grid g, GenC c, EroC e) {
  int x, y;
  if (threadCell(g.n, x, y)) advectCell(x, y, g, c, e);
}

__global__ void kTOut(Grid g, GenC c, EroC e) {
  int x, y;
  if (threadCell(g.n, x, y)) tOutCell(x, y, g, c, e);
}

__global__ void kTIn(Grid g, GenC c, EroC e) {
  int x, y;
  if (threadCell(g.n, x, y)) tInCell(x, y, g, c, e);
}

__global__ void kSmooth(Grid g, GenC c, EroC e) {
  int x, y;
  if (threadCell(g.n, x, y)) smoothCell(x, y, g, c, e);
}

__global__ void kDep(Grid g, GenC c, EroC e) {
  int x, y;
  if (threadCell(g.n, x, y)) depCell(x, y, g, c, e);
}

}  // namespace trn
