// trn::gpu::Device over the CUDA runtime: every copy and launch goes to the default stream of
// device 0, device-to-host copies block, and errors are collected for lastError(), which the
// solve reads once at the end. A call's own status names the first operation that failed; a
// launch, which reports only through the runtime's last error, has that read right after it
// and kept pending for lastError().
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
    return check(cudaGetDeviceCount(&count), "deviceCount");
  }

  bool deviceProperties(int device, char (&name)[256]) override {
    cudaDeviceProp props;
    std::memset(&props, 0, sizeof(props));
    if (!check(cudaGetDeviceProperties(&props, device), "deviceProperties")) return false;
    static_assert(sizeof(props.name) <= sizeof(name));
    std::memset(name, 0, sizeof(name));
    std::memcpy(name, props.name, sizeof(props.name));
    name[sizeof(name) - 1] = '\0';
    return true;
  }

  float* allocate(size_t floats) override {
    void* p = nullptr;
    if (!check(cudaMalloc(&p, floats * sizeof(float)), "allocate")) return nullptr;
    return static_cast<float*>(p);
  }

  void release(float* p) override { check(cudaFree(p), "release"); }

  void zero(float* p, size_t floats) override {
    check(cudaMemset(p, 0, floats * sizeof(float)), "zero");
  }

  void upload(float* dst, const float* src, size_t floats) override {
    check(cudaMemcpy(dst, src, floats * sizeof(float), cudaMemcpyHostToDevice), "upload");
  }

  void download(float* dst, const float* src, size_t floats) override {
    check(cudaMemcpy(dst, src, floats * sizeof(float), cudaMemcpyDeviceToHost), "download");
  }

  void copy(float* dst, const float* src, size_t floats) override {
    check(cudaMemcpyAsync(dst, src, floats * sizeof(float), cudaMemcpyDeviceToDevice, 0), "copy");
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
    // A launch reports only through the last error; reading it clears it, so it is kept as
    // pending for lastError().
    if (cudaGetLastError() != cudaSuccess) {
      pending_ = true;
      note(kernelName(k));
    }
  }

  bool lastError() override {
    const bool e = cudaGetLastError() != cudaSuccess || pending_;
    pending_ = false;
    failed_ = nullptr;
    return e;
  }

  const char* failedOperation() const override {
    return failed_;
  }

 private:
  // Whether status is success; otherwise op is noted. The runtime keeps the error for
  // cudaGetLastError as well.
  bool check(cudaError_t status, const char* op) {
    if (status == cudaSuccess) return true;
    note(op);
    return false;
  }
  void note(const char* op) {
    if (!failed_) failed_ = op;
  }

  bool pending_ = false;          // a launch error already read from the runtime
  const char* failed_ = nullptr;  // first failing operation since lastError()
};

}  // namespace

Device& cudaDevice() {
  static CudaDevice device;
  return device;
}

}  // namespace trn::gpu
