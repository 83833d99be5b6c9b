// Atomic float add shared by host and device code: the droplets are the only stage whose
// threads write the same cells, and they do so only through this function.
#pragma once

#include "solver/hd.h"

#if !defined(__CUDA_ARCH__)
#include <atomic>
#endif

namespace trn {

// *p += v atomically (relaxed: only the sum matters, not its order). Device: atomicAdd; host:
// std::atomic_ref, a compare-and-swap loop on x86, independent of how the caller's threads are
// made (OpenMP team or not).
TRN_HD inline void atomicAddF(float* p, float v) {
#if defined(__CUDA_ARCH__)
  atomicAdd(p, v);
#else
  std::atomic_ref<float>(*p).fetch_add(v, std::memory_order_relaxed);
#endif
}

}  // namespace trn
