// Kernels of the grid erosion stages: the four hydraulic passes, the two thermal passes,
// smoothing and the height change, one thread per cell.
#include "solver/gpu/kernels.cuh"
#include "solver/hydraulic.h"
#include "solver/pipeline.h"
#include "solver/thermal.h"

namespace trn {

TRN_CELL_KERNEL(kFlux, fluxCell)
TRN_CELL_KERNEL(kWater, waterCell)
TRN_CELL_KERNEL(kErode, erodeCell)
TRN_CELL_KERNEL(kAdvect, advectCell)
TRN_CELL_KERNEL(kTOut, tOutCell)
TRN_CELL_KERNEL(kTIn, tInCell)
TRN_CELL_KERNEL(kSmooth, smoothCell)
TRN_CELL_KERNEL(kDep, depCell)

}  // namespace trn
