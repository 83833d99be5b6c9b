// Refinement kernels over the fine grid: upsampling with added detail, the fine height change
// and the bicubic droplet flow.
#include "solver/gpu/kernels.cuh"
#include "solver/refine.h"

namespace trn {

__global__ void kUp(Grid fine, GenC fineGen, GenC coarseGen, UpC u) {
  int x, y;
  if (threadCell(fine.n, x, y)) upCell(x, y, fine, fineGen, coarseGen, u);
}

__global__ void kFineOut(Grid fine, const float* snapshot) {
  int x, y;
  if (threadCell(fine.n, x, y)) fineOutCell(x, y, fine, snapshot);
}

__global__ void kUpFlow(Grid fine, const float* coarseDropFlow, int coarseN, float ratio) {
  int x, y;
  if (threadCell(fine.n, x, y)) upFlowCell(x, y, fine, coarseDropFlow, coarseN, ratio);
}

}  // namespace trn
