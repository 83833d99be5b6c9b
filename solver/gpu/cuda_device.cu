// trn::gpu::Device over the CUDA runtime: every copy and launch goes to the default stream of
// device 0, device-to-host copies block, and errors are left for cudaGetLastError, which the
// solve reads once at the end.
#include <cuda_runtime.h>

#include <cstring>

#include "solver/gpu/cuda_device.h"
#include "solver/gpu/kernels.cuh"

namespace trn::gpu {

namespace {

dim3 toDim3(Dim3 d) {
  return dim3(d.x, d.y, d.z);
}

class CudaDevice final : public Device {
 public:
  bool deviceCount(int& count) override {
    count = 0;
    return cudaGetDeviceCount(&count) == cudaSuccess;
  }

  bool deviceProperties(int device, char (&name)[256]) override {
    cudaDeviceProp props;
    std::memset(&props, 0, sizeof(props));
    if (cudaGetDeviceProperties(&props, device) != cudaSuccess) return false;
    static_assert(sizeof(props.name) <= sizeof(name));
    std::memset(name, 0, sizeof(name));
    std::memcpy(name, props.name, sizeof(props.name));
    name[sizeof(name) - 1] = '\0';
    return true;
  }

  float* allocate(size_t floats) override {
    void* p = nullptr;
    if (cudaMalloc(&p, floats * sizeof(float)) != cudaSuccess) return nullptr;
    return static_cast<float*>(p);
  }

  void release(float* p) override { cudaFree(p); }

  void zero(float* p, size_t floats) override { cudaMemset(p, 0, floats * sizeof(float)); }

  void upload(float* dst, const float* src, size_t floats) override {
    cudaMemcpy(dst, src, floats * sizeof(float), cudaMemcpyHostToDevice);
  }

  void download(float* dst, const float* src, size_t floats) override {
    cudaMemcpy(dst, src, floats * sizeof(float), cudaMemcpyDeviceToHost);
  }

  void copy(float* dst, const float* src, size_t floats) override {
    cudaMemcpyAsync(dst, src, floats * sizeof(float), cudaMemcpyDeviceToDevice, 0);
  }

  void launch(Kernel k, Dim3 grid, Dim3 block, const KernelArgs& a) override {
    const dim3 gd = toDim3(grid), bd = toDim3(block);
    switch (k) {
#define TRN_LAUNCH(id, shape, function)       \
  case Kernel::id:                            \
    k##id<<<gd, bd>>>(TRN_##shape##_ARGS(a)); \
    break;
      TRN_KERNEL_LIST(TRN_LAUNCH)
#undef TRN_LAUNCH
    }
  }

  bool lastError() override {
    return cudaGetLastError() != cudaSuccess;
  }
};

}  // namespace

Device& cudaDevice() {
  static CudaDevice device;
  return device;
}

}  // namespace trn::gpu
