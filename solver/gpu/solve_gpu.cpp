// solveGpu and releaseGpuBuffers over the process-wide GPU state: the CUDA device when the
// build has CUDA; without it there is no device and solveGpu always returns false.
#include "solver/gpu/gpu_probe.h"
#include "solver/gpu/gpu_solve.h"
#include "solver/solve.h"

#if GEOLUME_HAVE_CUDA
#include "solver/gpu/cuda_device.h"
#endif

namespace trn::gpu {

GpuState& processGpuState() {
  static GpuState state;
  return state;
}

}  // namespace trn::gpu

bool solveGpu(const SolveSettings& s, SolveResult& result) {
#if GEOLUME_HAVE_CUDA
  return trn::gpu::solveOnDevice(trn::gpu::cudaDevice(), trn::gpu::processGpuState(), s, result);
#else
  (void)s;
  (void)result;
  return false;
#endif
}

bool solveGpuFrom(const SolveSettings& s, const SolveResult& coarse, SolveResult& result) {
#if GEOLUME_HAVE_CUDA
  return trn::gpu::solveOnDeviceFrom(trn::gpu::cudaDevice(), trn::gpu::processGpuState(), s, coarse,
                                     result);
#else
  (void)s;
  (void)coarse;
  (void)result;
  return false;
#endif
}

void releaseGpuBuffers() {
#if GEOLUME_HAVE_CUDA
  trn::gpu::releaseBuffers(trn::gpu::cudaDevice(), trn::gpu::processGpuState());
#endif
}

bool gpuBackendBuilt() {
#if GEOLUME_HAVE_CUDA
  return true;
#else
  return false;
#endif
}

bool gpuDeviceAnswers(std::string& name) {
#if GEOLUME_HAVE_CUDA
  trn::gpu::GpuState& state = trn::gpu::processGpuState();
  if (!trn::gpu::probeDevice(trn::gpu::cudaDevice(), state)) return false;
  name = state.deviceName;
  return true;
#else
  (void)name;
  return false;
#endif
}
