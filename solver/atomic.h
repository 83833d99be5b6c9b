// Atomic float add shared by host and device code: the droplets are the only stage whose
// threads write the same cells, and they do so only through this function.
#pragma once

#include "solver/hd.h"

namespace trn {

// *p += v atomically. Device: atomicAdd; host: an OpenMP atomic update (a compare-and-swap
// loop on x86), safe inside any OpenMP team.
TRN_HD inline void atomicAddF(float* p, float v) {
#if defined(__CUDA_ARCH__)
  atomicAdd(p, v);
#else
#pragma omp atomic update
  *p += v;
#endif
}

}  // namespace trn
