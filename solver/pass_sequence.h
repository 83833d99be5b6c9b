// A sequence of grid passes ordered by counting finished rows instead of by team barriers: pass
// p starts once every row of pass p - 1 is done, whoever did it. A barrier waits until every
// thread of the team arrives, so one thread the system has descheduled holds up every pass; here
// the running threads do the work of the others. Each thread starts a pass on its own block of
// rows (the rows it had in the pass before, still in its cache) and then takes what is left of
// the others' blocks. Every row of every pass runs exactly once, after all of the previous pass,
// so results are those of separate passes. The passes run on the pass pool (solver/pass_pool.h),
// which does not wait for a thread that wakes late even at the end; an OpenMP region of the same
// shape stands in where the pool cannot be used.
#pragma once

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

#include "solver/kernel_records.h"
#include "solver/parallel_threshold.h"
#include "solver/pass_pool.h"
#include "solver/team_slice.h"

namespace trn {

// A grid record as a stage's passes see it after an even or an odd number of height swaps:
// passes of one sequence read it from here instead of swapping a shared record.
struct HeightSwaps {
  Grid even, odd;
  explicit HeightSwaps(const Grid& g) : even(g), odd(g) { std::swap(odd.height, odd.heightAlt); }
  const Grid& after(int swaps) const { return swaps % 2 == 0 ? even : odd; }
  // Leaves grid as it stands after `swaps` swaps.
  void settle(Grid& grid, int swaps) const { grid = after(swaps); }
};

namespace detail {

// The same passes in one OpenMP parallel region: for a thread that is itself in a region, or
// when the pass pool is running another thread's job.
template <typename Row, typename PassStart>
void runPassesOmp(int n, int passes, const Row& row, const PassStart& passStart) {
  constexpr int kMaxBlocks = 64;
  constexpr int kSpinsBeforeSleep = 256;  // some tens of microseconds of PAUSE
  // Block counter: the pass it belongs to in the high half, the next unclaimed row in the low
  // half, so a thread still looking at an older pass never takes a row of a newer one.
  struct alignas(64) Block {
    std::atomic<uint64_t> word{0};
  };
  const int blocks = std::clamp(omp_get_max_threads(), 1, kMaxBlocks);
  const int chunk = std::max(1, n / blocks / 8);
  const auto begin = [&](int b) { return static_cast<int>(static_cast<int64_t>(n) * b / blocks); };
  const auto tagged = [](int p, int y) {
    return (static_cast<uint64_t>(p) << 32) | static_cast<uint32_t>(y);
  };
  Block block[kMaxBlocks];
  for (int b = 0; b < blocks; ++b) block[b].word.store(tagged(0, begin(b)));
  alignas(64) std::atomic<int64_t> rowsDone{0};  // rows finished, all passes together
  alignas(64) std::atomic<int> passesDone{0};

#pragma omp parallel
  {
    joinTeamSlice();
    const bool isCaller = omp_get_thread_num() == 0;
    const int home = omp_get_thread_num() % blocks;
    for (int p = 0; p < passes; ++p) {
      if (isCaller) passStart(p);
      // Wait for pass p - 1: a short spin, then sleep until the thread that finishes it wakes us.
      for (int spin = 0;; ++spin) {
        const int done = passesDone.load(std::memory_order_acquire);
        if (done >= p) break;
        if (spin < kSpinsBeforeSleep) {
#if defined(__x86_64__)
          __builtin_ia32_pause();
#endif
        } else {
          passesDone.wait(done, std::memory_order_acquire);
        }
      }
      for (int k = 0; k < blocks; ++k) {
        const int b = (home + k) % blocks;
        const int end = begin(b + 1);
        std::atomic<uint64_t>& word = block[b].word;
        uint64_t w = word.load(std::memory_order_relaxed);
        for (;;) {
          const int y0 = static_cast<int>(static_cast<uint32_t>(w));
          if (static_cast<int>(w >> 32) != p || y0 >= end) break;
          const int y1 = std::min(y0 + chunk, end);
          if (!word.compare_exchange_weak(w, tagged(p, y1), std::memory_order_relaxed)) continue;
          for (int y = y0; y < y1; ++y) row(p, y);
          const int64_t rows = y1 - y0;
          if (rowsDone.fetch_add(rows, std::memory_order_acq_rel) + rows ==
              static_cast<int64_t>(n) * (p + 1)) {
            // This chunk finished pass p: open pass p + 1 in every block, then let all go.
            for (int c = 0; c < blocks; ++c)
              block[c].word.store(tagged(p + 1, begin(c)), std::memory_order_relaxed);
            passesDone.store(p + 1, std::memory_order_release);
            passesDone.notify_all();
          }
          w = word.load(std::memory_order_relaxed);
        }
      }
    }
  }
}

}  // namespace detail

// Runs row(p, y) for the passes p = 0..passes-1 and rows y = 0..n-1 of each, pass after pass, on
// the pass pool (on the calling thread alone when `parallel` is false or the team is one
// thread). passStart(p) runs on the calling thread before it takes part in pass p (it may report
// progress; it must not touch the grid).
template <typename Row, typename PassStart>
void runPasses(int n, int passes, bool parallel, const Row& row, const PassStart& passStart) {
  if (passes <= 0 || n <= 0) return;
  const int team = omp_get_max_threads();
  if (!parallel || team <= 1 || inPassPoolJob()) {
    for (int p = 0; p < passes; ++p) {
      passStart(p);
      for (int y = 0; y < n; ++y) row(p, y);
    }
    return;
  }
  if (!omp_in_parallel()) {
    struct Ctx {
      const Row& row;
      const PassStart& passStart;
    } ctx{row, passStart};
    PassJob job;
    job.n = n;
    job.passes = passes;
    job.team = team;
    job.ctx = &ctx;
    // An exception cannot leave a pass (as it cannot leave an OpenMP region): the other threads
    // would go on with rows of a frame that is gone.
    job.rows = [](const void* c, int p, int y0, int y1) noexcept {
      const Ctx& x = *static_cast<const Ctx*>(c);
      for (int y = y0; y < y1; ++y) x.row(p, y);
    };
    job.begin = [](const void* c, int p) noexcept { static_cast<const Ctx*>(c)->passStart(p); };
    if (runOnPassPool(job)) return;
  }
  detail::runPassesOmp(n, passes, row, passStart);
}

// runPasses for a grid of n rows: below kMinParallelRows rows everything runs on the calling
// thread.
template <typename Row, typename PassStart>
void runPassSequence(int n, int passes, const Row& row, const PassStart& passStart) {
  runPasses(n, passes, n >= kMinParallelRows, row, passStart);
}

}  // namespace trn
