// Simulated device: host memory stands in for device memory (filled with NaN on allocation, as
// device memory is not zeroed), every operation checks its ranges against the live
// allocations, and errors stay pending until lastError() reads them, as in the CUDA runtime.
#include "solver/gpu/sim_device.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace trn::gpu {

SimDevice::~SimDevice() {
  // Blocks still live at destruction are freed here directly, so they do not count in releases.
  for (auto& [p, floats] : live_) delete[] p;
}

bool SimDevice::deviceCount(int& count) {
  ++countCalls;
  if (countFails) {
    // On failure count keeps the caller's value; only the pending error and the return value tell.
    fail("deviceCount");
    return false;
  }
  count = devices;
  return true;
}

bool SimDevice::deviceProperties(int device, char (&out)[256]) {
  ++propertiesCalls;
  if (propertiesFail || device < 0 || device >= devices) {
    fail("deviceProperties");
    return false;
  }
  std::memset(out, 0, sizeof(out));
  // Copying at most 255 characters keeps the last zero from the memset, so a longer name is cut
  // but still terminated.
  std::strncpy(out, name.c_str(), sizeof(out) - 1);
  return true;
}

float* SimDevice::allocate(size_t floats) {
  ++allocateCalls;
  // The counter is raised first, so failAllocationAt = 1 fails the first call; a failed call adds
  // nothing to allocations.
  if (allocateCalls == failAllocationAt || floats == 0) {
    fail("allocate");
    return nullptr;
  }
  float* p = new float[floats];
  std::fill(p, p + floats, std::numeric_limits<float>::quiet_NaN());
  live_[p] = floats;
  allocations.push_back(floats);
  return p;
}

void SimDevice::release(float* p) {
  ++releases;
  // Only the exact start of a live block matches: null, a pointer into a block or a second release
  // records an error and frees nothing.
  auto it = live_.find(p);
  if (it == live_.end()) {
    fail("release");
    return;
  }
  delete[] it->first;
  live_.erase(it);
}

bool SimDevice::inside(const float* p, size_t floats) const {
  // The block that could hold p is the last one starting at or before it, one step back from
  // upper_bound. In a block of 100 floats with p at offset 90, 10 floats fit and 11 do not.
  // Comparing with the remainder avoids the overflow that offset + floats could have.
  auto it = live_.upper_bound(p);
  if (it == live_.begin()) return false;
  --it;
  const size_t offset = static_cast<size_t>(p - it->first);
  return offset <= it->second && floats <= it->second - offset;
}

void SimDevice::zero(float* p, size_t floats) {
  ++zeros;
  if (!inside(p, floats)) return fail("zero");
  std::fill(p, p + floats, 0.0f);
}

void SimDevice::upload(float* dst, const float* src, size_t floats) {
  ++uploads;
  if (!src || !inside(dst, floats)) return fail("upload");
  std::copy(src, src + floats, dst);
}

void SimDevice::download(float* dst, const float* src, size_t floats) {
  ++downloads;
  if (!dst || !inside(src, floats)) return fail("download");
  std::copy(src, src + floats, dst);
}

void SimDevice::copy(float* dst, const float* src, size_t floats) {
  ++copies;
  if (!inside(dst, floats) || !inside(src, floats)) return fail("copy");
  // Both ranges may lie in one block and overlap, which memcpy would not allow.
  std::memmove(dst, src, floats * sizeof(float));
}

void SimDevice::launch(Kernel k, Dim3 grid, Dim3 block, const KernelArgs& args) {
  // Recorded before the checks, so failed launches are listed too and the size is this launch's
  // 1-based number for failLaunchAt.
  launches.push_back(Launch{k, grid, block, args});
  // Widened to 64 bits: a block of 641 x 6700417 x 1 would wrap to 1 in 32 bits and pass the
  // limit.
  const uint64_t threads = uint64_t{block.x} * block.y * block.z;
  // An injected failure or a configuration the runtime would reject: the launch is skipped.
  if (static_cast<int>(launches.size()) == failLaunchAt || grid.x == 0 || grid.y == 0 ||
      grid.z == 0 || threads == 0 || threads > 1024) {
    return fail(kernelName(k));
  }
  if (executeKernels) simulateLaunch(k, grid, block, args);
}

bool SimDevice::lastError() {
  ++lastErrorCalls;
  const bool e = error_;
  error_ = false;
  // The operation's name goes with the error, so failedOperation() must be read before this call.
  failed_ = nullptr;
  return e;
}

std::vector<Kernel> SimDevice::launchedKernels() const {
  std::vector<Kernel> ks;
  ks.reserve(launches.size());
  for (const Launch& l : launches) ks.push_back(l.kernel);
  return ks;
}

int SimDevice::launchCount(Kernel k) const {
  return static_cast<int>(std::count_if(launches.begin(), launches.end(),
                                        [k](const Launch& l) { return l.kernel == k; }));
}

void SimDevice::clearRecords() {
  // Resetting allocateCalls, like emptying launches, restarts the numbering that failAllocationAt
  // and failLaunchAt refer to.
  countCalls = propertiesCalls = allocateCalls = releases = zeros = uploads = downloads = 0;
  copies = lastErrorCalls = errorsRecorded = 0;
  allocations.clear();
  launches.clear();
}

}  // namespace trn::gpu
