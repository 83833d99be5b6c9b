// The pass pool. One job at a time: the thread that brings it writes the job's description and
// opens its first pass; every pass has a tag of its own (counting up over all jobs), carried by
// the description and by each block's claim counter, so a thread that read an older pass can
// never claim a row of a newer one. The description is read as a sequence lock: a reader takes
// it only if the open tag is the same before and after, and nothing it read is used before a
// claim under that tag succeeds; once it has claimed rows the pass (and so the job, and the
// caller's frame the rows refer to) cannot end before it finishes them. The thread that finishes
// a pass's last row opens the next pass, or ends the job. Waits spin briefly, then sleep on a
// futex.
#include "solver/pass_pool.h"

#include <omp.h>

#if defined(__linux__)
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>
#include <vector>

#include "solver/team_slice.h"

namespace trn {
namespace {

constexpr int kMaxTeam = 64;
constexpr int kChunksPerBlock = 8;
// How long a waiting thread spins before it sleeps: long enough to span the gap between two
// passes of a stage, short enough that an idle pool leaves the cores to others.
constexpr auto kSpin = std::chrono::microseconds(50);

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

void futexWait(std::atomic<uint32_t>& word, uint32_t value) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr,
          nullptr, 0);
#else
  word.wait(value, std::memory_order_acquire);
#endif
}

void futexWakeAll(std::atomic<uint32_t>& word) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
#else
  word.notify_all();
#endif
}

// A futex word with a count of the threads asleep on it, so that a change wakes only when
// somebody sleeps.
struct alignas(64) WaitWord {
  std::atomic<uint32_t> value{0};
  std::atomic<int> sleepers{0};

  void publish(uint32_t v) {
    value.store(v, std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_seq_cst) > 0) futexWakeAll(value);
  }

  // Returns the first value for which ready(value) holds (read with acquire).
  template <typename Ready>
  uint32_t waitUntil(const Ready& ready) {
    const auto start = std::chrono::steady_clock::now();
    for (int spin = 0;; ++spin) {
      const uint32_t v = value.load(std::memory_order_acquire);
      if (ready(v)) return v;
      cpuRelax();
      if (spin % 64 == 63 && std::chrono::steady_clock::now() - start > kSpin) break;
    }
    for (;;) {
      sleepers.fetch_add(1, std::memory_order_seq_cst);
      const uint32_t v = value.load(std::memory_order_seq_cst);
      if (ready(v)) {
        sleepers.fetch_sub(1, std::memory_order_relaxed);
        return v;
      }
      futexWait(value, v);
      sleepers.fetch_sub(1, std::memory_order_relaxed);
    }
  }
};

// One pass as a thread sees it.
struct Pass {
  uint32_t tag = 0, base = 0;  // this pass's tag, the tag of its job's pass 0
  int n = 0, passes = 0, team = 1, blocks = 1, chunk = 1;
  PassRowsFn rows = nullptr;
  const void* ctx = nullptr;

  int index() const { return static_cast<int>(tag - base); }
  int begin(int b) const { return static_cast<int>(static_cast<int64_t>(n) * b / blocks); }
};

uint64_t tagged(uint32_t tag, int y) {
  return (static_cast<uint64_t>(tag) << 32) | static_cast<uint32_t>(y);
}

class PassPool {
 public:
  PassPool() {
#if defined(__linux__)
    pthread_atfork(nullptr, nullptr, [] { instance().forkedChild(); });
#endif
  }

  ~PassPool() {
    gone().store(true);
    if (forked_) {
      // The threads stayed with the parent: let their handles go without joining.
      // A failed allocation here ends the program: joinable handles cannot be dropped otherwise.
      // NOLINTNEXTLINE(bugprone-unhandled-exception-at-new)
      static auto* const left = new std::vector<std::thread>(std::move(workers_));
      (void)left;
      return;
    }
    quit_.store(true, std::memory_order_seq_cst);
    // A new value, so that a thread about to sleep on the old one does not.
    open_.publish(open_.value.load() + 1);
    for (std::thread& t : workers_) t.join();
  }

  static PassPool& instance() {
    static PassPool pool;
    return pool;
  }

  // Set once the pool is destroyed at exit: a pass run from a later destructor runs without it.
  static std::atomic<bool>& gone() {
    static std::atomic<bool> flag{false};
    return flag;
  }

  bool runsHere() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }

  bool run(const PassJob& job) {
    bool idle = false;
    if (forked_ || !busy_.compare_exchange_strong(idle, true, std::memory_order_acquire))
      return false;
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    const int team = std::clamp(job.team, 1, kMaxTeam);
    grow(team - 1);

    Pass pass;
    if (nextTag_ == 0 || nextTag_ > UINT32_MAX - static_cast<uint32_t>(job.passes)) nextTag_ = 1;
    pass.base = pass.tag = nextTag_;
    nextTag_ += static_cast<uint32_t>(job.passes);
    pass.n = job.n;
    pass.passes = job.passes;
    pass.team = team;
    pass.blocks = team;
    pass.chunk = std::max(1, job.n / team / kChunksPerBlock);
    pass.rows = job.rows;
    pass.ctx = job.ctx;

    // Rewrite the description with the open tag at 0, so that no reader takes a mixture.
    open_.value.store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    base_.store(pass.base, std::memory_order_relaxed);
    n_.store(pass.n, std::memory_order_relaxed);
    passes_.store(pass.passes, std::memory_order_relaxed);
    team_.store(pass.team, std::memory_order_relaxed);
    chunk_.store(pass.chunk, std::memory_order_relaxed);
    rows_.store(pass.rows, std::memory_order_relaxed);
    ctx_.store(pass.ctx, std::memory_order_relaxed);
    rowsDone_.store(0, std::memory_order_relaxed);
    done_.value.store(0, std::memory_order_relaxed);
    open(pass);

    // The caller takes part in every pass, hearing of each before it does.
    joinTeamSlice();
    const uint32_t last = pass.base + static_cast<uint32_t>(job.passes - 1);
    for (int p = 0; p < job.passes; ++p) {
      if (job.begin) job.begin(job.ctx, p);
      pass.tag = pass.base + static_cast<uint32_t>(p);
      open_.waitUntil([&](uint32_t v) { return v - pass.base >= static_cast<uint32_t>(p); });
      work(pass, 0);
    }
    done_.waitUntil([&](uint32_t v) { return v == last; });
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    busy_.store(false, std::memory_order_release);
    return true;
  }

 private:
  struct alignas(64) Block {
    std::atomic<uint64_t> word{0};
  };

  void grow(int count) {
    count = std::min(count, kMaxTeam - 1);
    while (static_cast<int>(workers_.size()) < count) {
      const int self = static_cast<int>(workers_.size()) + 1;
      try {
        workers_.emplace_back([this, self] { worker(self); });
      } catch (const std::exception&) {
        return;  // fewer threads: the rows of the missing ones are taken by the others
      }
    }
  }

  void forkedChild() {
    forked_ = true;
  }

  // Opens pass.tag: its rows in every block, then the tag.
  void open(const Pass& pass) {
    for (int b = 0; b < pass.blocks; ++b)
      block_[b].word.store(tagged(pass.tag, pass.begin(b)), std::memory_order_relaxed);
    open_.publish(pass.tag);
  }

  // The description of the pass open under tag (read with acquire), if it stayed open while
  // it was read.
  bool read(uint32_t tag, Pass& pass) const {
    pass.tag = tag;
    pass.base = base_.load(std::memory_order_relaxed);
    pass.n = n_.load(std::memory_order_relaxed);
    pass.passes = passes_.load(std::memory_order_relaxed);
    pass.team = team_.load(std::memory_order_relaxed);
    pass.blocks = std::clamp(pass.team, 1, kMaxTeam);
    pass.chunk = std::max(1, chunk_.load(std::memory_order_relaxed));
    pass.rows = rows_.load(std::memory_order_relaxed);
    pass.ctx = ctx_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    return open_.value.load(std::memory_order_relaxed) == tag;
  }

  // Claims and runs rows of the pass until none is left: its own block first, then the others.
  void work(const Pass& pass, int self) {
    const int home = self % pass.blocks;
    for (int k = 0; k < pass.blocks; ++k) {
      const int b = (home + k) % pass.blocks;
      const int end = pass.begin(b + 1);
      std::atomic<uint64_t>& word = block_[b].word;
      uint64_t w = word.load(std::memory_order_relaxed);
      for (;;) {
        const int y0 = static_cast<int>(static_cast<uint32_t>(w));
        if (static_cast<uint32_t>(w >> 32) != pass.tag || y0 >= end) break;
        const int y1 = std::min(y0 + pass.chunk, end);
        if (!word.compare_exchange_weak(w, tagged(pass.tag, y1), std::memory_order_relaxed))
          continue;
        pass.rows(pass.ctx, pass.index(), y0, y1);
        const int64_t rows = y1 - y0;
        if (rowsDone_.fetch_add(rows, std::memory_order_acq_rel) + rows == pass.n) {
          finish(pass);
          return;
        }
        w = word.load(std::memory_order_relaxed);
      }
    }
  }

  // The calling thread finished the pass's last row: open the next pass or end the job.
  void finish(const Pass& pass) {
    if (pass.index() + 1 < pass.passes) {
      rowsDone_.store(0, std::memory_order_relaxed);
      Pass next = pass;
      ++next.tag;
      open(next);
    } else {
      done_.publish(pass.tag);
    }
  }

  void worker(int self) {
    // A row that runs a pass of its own runs it here, alone.
    omp_set_num_threads(1);
    // Tags to pass over: [skip, skip + skipCount), the passes already seen of the last job this
    // thread looked at, or all of its passes when the job's team leaves this thread out.
    uint32_t skip = 0, skipCount = 1;
    for (;;) {
      const uint32_t tag = open_.waitUntil([&](uint32_t v) {
        return quit_.load(std::memory_order_relaxed) || (v != 0 && v - skip >= skipCount);
      });
      if (quit_.load(std::memory_order_acquire)) return;
      Pass pass;
      if (!read(tag, pass)) continue;
      skip = pass.base;
      if (self >= pass.team) {
        skipCount = static_cast<uint32_t>(pass.passes);
        continue;
      }
      skipCount = tag - pass.base + 1;
      joinTeamSlice();
      work(pass, self);
    }
  }

  WaitWord open_;  // tag of the open pass; 0 while a new job's description is written
  WaitWord done_;  // tag of the last pass of the job that ended last
  std::atomic<uint32_t> base_{0};
  std::atomic<int> n_{0}, passes_{0}, team_{1}, chunk_{1};
  std::atomic<PassRowsFn> rows_{nullptr};
  std::atomic<const void*> ctx_{nullptr};
  alignas(64) std::atomic<int64_t> rowsDone_{0};  // rows of the open pass finished
  alignas(64) std::atomic<bool> busy_{false};
  std::atomic<std::thread::id> owner_{};  // the thread whose job runs
  std::atomic<bool> quit_{false};
  bool forked_ = false;
  uint32_t nextTag_ = 1;              // the next job's first tag (with busy_ held)
  std::vector<std::thread> workers_;  // changed with busy_ held
  Block block_[kMaxTeam];
};

}  // namespace

bool runOnPassPool(const PassJob& job) {
  if (job.n <= 0 || job.passes <= 0) return true;
  if (PassPool::gone().load()) return false;
  return PassPool::instance().run(job);
}

bool inPassPoolJob() {
  return !PassPool::gone().load() && PassPool::instance().runsHere();
}

}  // namespace trn
