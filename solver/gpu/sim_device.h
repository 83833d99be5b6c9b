// A simulated device for testing the GPU solve without a GPU: "device" memory is host memory,
// and a launch runs the kernel's per-cell function on the CPU for every thread of its launch
// geometry (blocks, then threads, in index order), with the kernel's own bounds checks. It
// records probes, allocations, copies and launches, and can inject failures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "solver/gpu/device.h"

namespace trn::gpu {

// Runs every thread of a launch of kernel k as the CUDA kernel would (sim_kernels.cpp).
void simulateLaunch(Kernel k, Dim3 grid, Dim3 block, const KernelArgs& a);

class SimDevice final : public Device {
 public:
  struct Launch {
    Kernel kernel;
    Dim3 grid;
    Dim3 block;
    KernelArgs args;
  };

  // Configuration.
  int devices = 1;              // what deviceCount reports
  bool countFails = false;      // deviceCount fails (no driver)
  bool propertiesFail = false;  // deviceProperties fails
  std::string name = "Simulated device";
  bool executeKernels = true;  // false: launches are recorded but do nothing
  int failAllocationAt = 0;    // the k-th allocate call (1-based) fails; 0 never
  int failLaunchAt = 0;        // the k-th launch (1-based) fails; 0 never

  ~SimDevice() override;

  bool deviceCount(int& count) override;
  bool deviceProperties(int device, char (&out)[256]) override;
  float* allocate(size_t floats) override;
  void release(float* p) override;
  void zero(float* p, size_t floats) override;
  void upload(float* dst, const float* src, size_t floats) override;
  void download(float* dst, const float* src, size_t floats) override;
  void copy(float* dst, const float* src, size_t floats) override;
  void launch(Kernel k, Dim3 grid, Dim3 block, const KernelArgs& args) override;
  bool lastError() override;
  const char* failedOperation() const override { return failed_; }

  // Records.
  int countCalls = 0;
  int propertiesCalls = 0;
  int allocateCalls = 0;
  std::vector<size_t> allocations;  // floats of every successful allocation, in order
  int releases = 0;
  int zeros = 0;
  int uploads = 0;
  int downloads = 0;
  int copies = 0;  // device to device
  int lastErrorCalls = 0;
  int errorsRecorded = 0;
  std::vector<Launch> launches;

  bool errorPending() const { return error_; }
  size_t liveAllocations() const { return live_.size(); }
  bool isLive(const float* p) const { return live_.count(p) != 0; }
  // Kernel ids of all launches, in order.
  std::vector<Kernel> launchedKernels() const;
  int launchCount(Kernel k) const;
  // Forgets the records (not the configuration, allocations or pending error).
  void clearRecords();

 private:
  // True when [p, p + floats) lies inside one live allocation.
  bool inside(const float* p, size_t floats) const;
  // Records an error of operation op (the first one since lastError() is kept).
  void fail(const char* op) {
    if (!error_) failed_ = op;
    error_ = true;
    ++errorsRecorded;
  }

  std::map<const float*, size_t> live_;
  bool error_ = false;
  const char* failed_ = nullptr;
};

}  // namespace trn::gpu
