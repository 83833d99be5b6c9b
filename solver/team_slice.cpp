// Linux (6.6 and later) reads a fair-class thread's requested slice from sched_attr's
// sched_runtime; older kernels ignore the field, other systems keep their own scheduling.
#include "solver/team_slice.h"

#if defined(__linux__)
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#endif

namespace trn {
namespace detail {

std::atomic<uint64_t> teamSliceNs{kTeamSliceNs};

#if defined(__linux__) && defined(SYS_sched_getattr) && defined(SYS_sched_setattr)
namespace {

pthread_key_t sliceKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    pthread_key_create(&k, nullptr);
    return k;
  }();
  return key;
}

// The kernel's struct sched_attr (include/uapi/linux/sched/types.h), first version and its
// utilisation clamps: the size field tells the kernel which fields follow.
struct SchedAttr {
  uint32_t size;
  uint32_t policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime;
  uint64_t deadline;
  uint64_t period;
  uint32_t utilMin;
  uint32_t utilMax;
};
constexpr uint32_t kSchedOther = 0, kSchedBatch = 3;
constexpr uint64_t kResetOnFork = 0x01;  // SCHED_FLAG_RESET_ON_FORK, kept as it was
}  // namespace

uint64_t threadSlice() {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pthread_getspecific(sliceKey())));
}

void applyThreadSlice(uint64_t ns) {
  // Asked once per value, whether or not the kernel takes it.
  // The key holds the value itself, not an address.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  pthread_setspecific(sliceKey(), reinterpret_cast<void*>(static_cast<uintptr_t>(ns)));
  SchedAttr a;
  std::memset(&a, 0, sizeof(a));
  if (syscall(SYS_sched_getattr, 0, &a, sizeof(a), 0) != 0) return;
  // Only the fair classes have a slice to shorten; a real-time or idle policy the user chose
  // stays as it is, and so does the thread's nice value.
  if (a.policy != kSchedOther && a.policy != kSchedBatch) return;
  a.size = sizeof(a);
  a.flags &= kResetOnFork;
  a.runtime = ns;
  syscall(SYS_sched_setattr, 0, &a, 0);
}
#else
uint64_t threadSlice() {
  return teamSliceNs.load(std::memory_order_relaxed);
}
void applyThreadSlice(uint64_t) {}
#endif

}  // namespace detail

void setTeamSlice(uint64_t ns) {
  detail::teamSliceNs.store(ns, std::memory_order_relaxed);
}
uint64_t teamSlice() {
  return detail::teamSliceNs.load(std::memory_order_relaxed);
}

}  // namespace trn
