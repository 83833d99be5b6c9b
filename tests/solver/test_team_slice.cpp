// The short time slice a solve's threads ask for: every thread that runs rows of a pass has it,
// the thread's nice value stays as it was, and the system's own slice comes back when the slice
// is set to 0. Linux kernels before 6.6 keep no requested slice: skipped there.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "solver/row_pass.h"
#include "solver/team_slice.h"
#include "tests/solver/settings_fixture.h"

namespace {

#if defined(__linux__) && defined(SYS_sched_getattr)
struct Attr {
  uint32_t size, policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime, deadline, period;
  uint32_t utilMin, utilMax;
};

// The slice the calling thread asked for (sched_runtime), or -1 when it cannot be read.
long long kernelSlice() {
  Attr a;
  std::memset(&a, 0, sizeof(a));
  if (syscall(SYS_sched_getattr, 0, &a, sizeof(a), 0) != 0) return -1;
  return static_cast<long long>(a.runtime);
}

// Restores the solver's default slice whatever a test set.
struct SliceGuard {
  ~SliceGuard() { trn::setTeamSlice(trn::kTeamSliceNs); }
};

TEST(TeamSlice, EveryThreadOfAPassAsksForItAndZeroGivesTheSystemsBack) {
  if (trn::teamSlice() != trn::kTeamSliceNs) GTEST_SKIP() << "slice changed by the environment";
  const SliceGuard guard;
  const trn::testing::ThreadCount team(4);
  const int n = 256;  // a team-sized pass
  std::atomic<int> rows{0};
  int threadsSeen = 0;
  // Rows run by a thread without the wanted slice; rows take a while, so the pool's threads
  // come to take some of them.
  const auto slicesOfTeam = [&](long long want) {
    std::atomic<int> others{0};
    std::mutex m;
    std::set<std::thread::id> ids;
    trn::rowPass(n, [&](int) {
      rows.fetch_add(1, std::memory_order_relaxed);
      if (kernelSlice() != want) others.fetch_add(1);
      {
        const std::lock_guard<std::mutex> lock(m);
        ids.insert(std::this_thread::get_id());
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    });
    threadsSeen = static_cast<int>(ids.size());
    return others.load();
  };
  if (slicesOfTeam(static_cast<long long>(trn::kTeamSliceNs)) != 0 &&
      kernelSlice() != static_cast<long long>(trn::kTeamSliceNs))
    GTEST_SKIP() << "this kernel keeps no requested slice";
  EXPECT_EQ(slicesOfTeam(static_cast<long long>(trn::kTeamSliceNs)), 0);
  EXPECT_GT(threadsSeen, 1);
  EXPECT_EQ(rows.load(), 2 * n);
  // The kernel reports the slice a thread runs with: after 0 the system's default again, the
  // same for every thread and not the short one.
  trn::setTeamSlice(0);
  trn::rowPass(n, [&](int) { rows.fetch_add(1, std::memory_order_relaxed); });
  const long long system = kernelSlice();
  EXPECT_NE(system, static_cast<long long>(trn::kTeamSliceNs));
  EXPECT_EQ(slicesOfTeam(system), 0);
}

TEST(TeamSlice, KeepsTheThreadsNiceValue) {
  // A thread of a niced program (or one its host lowered) must not get its priority back.
  if (kernelSlice() < 0) GTEST_SKIP() << "no sched_getattr";
  int niceAfter = -100, niceBefore = -100;
  std::thread t([&] {
    const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 7) != 0) return;
    niceBefore = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    trn::detail::applyThreadSlice(trn::kTeamSliceNs);
    niceAfter = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  });
  t.join();
  if (niceBefore == -100) GTEST_SKIP() << "cannot set a nice value here";
  EXPECT_EQ(niceBefore, 7);
  EXPECT_EQ(niceAfter, 7);
}
#endif

}  // namespace
