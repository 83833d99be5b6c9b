// The small device interface the GPU solve is written against: device count and name, float
// buffers, memset and copies, launches of the kernels by id, and the last-error query.
// CudaDevice (cuda_device.cu) drives a real GPU; SimDevice (sim_device.cpp) runs the same
// per-cell functions on the CPU so the host-side sequence can be tested without a GPU.
#pragma once

#include <cstddef>
#include <cstdint>

#include "solver/gpu/kernel_list.h"
#include "solver/kernel_records.h"

namespace trn::gpu {

// The kernels of namespace trn, in the order of the pipeline (kernel_list.h).
enum class Kernel : int {
#define TRN_KERNEL_ID(id, shape, function) id,
  TRN_KERNEL_LIST(TRN_KERNEL_ID)
#undef TRN_KERNEL_ID
};

// The kernel's name in namespace trn ("kGen", "kFlux", ...); "?" for an id outside the list.
constexpr const char* kernelName(Kernel k) {
  switch (k) {
#define TRN_KERNEL_NAME(id, shape, function) \
  case Kernel::id:                           \
    return "k" #id;
    TRN_KERNEL_LIST(TRN_KERNEL_NAME)
#undef TRN_KERNEL_NAME
  }
  return "?";
}

struct Dim3 {
  uint32_t x = 1;
  uint32_t y = 1;
  uint32_t z = 1;
};

// The by-value arguments of one launch; each kernel reads only those of its shape
// (TRN_<shape>_ARGS in kernel_list.h):
//   Cell: grid, gen, ero
//   Droplet: grid, drop, offset, count
//   Up: grid (fine), gen (fine), coarseGen, up
//   FineOut: grid (fine), field (fine snapshot)
//   UpFlow: grid (fine), field (coarse dropFlow), coarseN, ratio
struct KernelArgs {
  Grid grid{};
  GenC gen{};
  GenC coarseGen{};
  EroC ero{};
  DropC drop{};
  UpC up{};
  const float* field = nullptr;
  int32_t coarseN = 0;
  float ratio = 0.0f;
  uint32_t offset = 0;
  uint32_t count = 0;
};

// Device-side operations. Buffers are float arrays; sizes are in floats. Work is ordered as
// issued (one stream); downloads block until all earlier work is done. Errors of memsets,
// copies and launches are not returned but collected for lastError(), like the CUDA runtime.
class Device {
 public:
  virtual ~Device() = default;

  // false when the count cannot be read (no driver, say).
  virtual bool deviceCount(int& count) = 0;
  // The device's NUL-terminated name; false when its properties cannot be read.
  virtual bool deviceProperties(int device, char (&name)[256]) = 0;

  // nullptr on failure (the error is also recorded for lastError()).
  virtual float* allocate(size_t floats) = 0;
  virtual void release(float* p) = 0;
  virtual void zero(float* p, size_t floats) = 0;
  virtual void upload(float* dst, const float* src, size_t floats) = 0;
  virtual void download(float* dst, const float* src, size_t floats) = 0;
  virtual void copy(float* dst, const float* src, size_t floats) = 0;

  virtual void launch(Kernel k, Dim3 grid, Dim3 block, const KernelArgs& args) = 0;

  // true when an error was recorded since the last call; clears it.
  virtual bool lastError() = 0;
  // The operation of the first error recorded since the last lastError() call: the kernel's
  // name for a launch ("kFlux"), else the operation's ("allocate", "zero", "upload",
  // "download", "copy", "deviceCount", "deviceProperties"); nullptr when none was recorded. An
  // error inside a running kernel surfaces at the next operation that reports it (a download).
  virtual const char* failedOperation() const = 0;
};

}  // namespace trn::gpu
