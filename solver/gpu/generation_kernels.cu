// Kernels of the first two stages: generation and river carving, one thread per cell.
#include "solver/generation.h"
#include "solver/gpu/kernels.cuh"
#include "solver/river.h"

namespace trn {

TRN_CELL_KERNEL(kGen, genCell)
TRN_CELL_KERNEL(kRiver, riverCell)

}  // namespace trn
