// CPU passes of droplet erosion: droplets in an OpenMP loop with dynamic scheduling in chunks
// of 64 (their lifetimes differ; small chunks keep the threads' last chunks from trailing one
// another by much, also for a thread that loses its core), then the depth clamp as one pass over
// the rows (rowPass).
// A droplet step writes a square of at most 13 x 13 cells; instead of a locked compare-and-swap
// per cell (the host has no atomic float add) the step locks the 16 x 16 tiles the square lies
// in, at most four, always in ascending order, and adds plainly; the droplet keeps them while
// it stays there. Concurrent steps on other tiles proceed in parallel; overlapping ones are
// serialised, so every add stays atomic. A step that finds a tile taken does not wait for it:
// its droplet is parked with the step's writes pending and the thread goes on with its next
// droplet, trying the parked ones again after each (a holder the system has descheduled keeps
// its tiles for a whole time slice, and waiting through it would idle the waiter's share of
// the machine as well). Only a thread with no other droplet left waits: it spins briefly, then
// sleeps on the lock word until the holder lets go. Once waits have had to sleep often in a
// run, every thread lets its tiles go at the end of each step, so tiles are held only while
// they are written. A team of one thread takes no locks: its droplets run in droplet order, on
// large grids a few side by side where their paths cannot meet.
#include "solver/droplets.h"

#include <omp.h>

#include <atomic>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <memory>

#include "solver/droplet_progress.h"
#include "solver/parallel_threshold.h"
#include "solver/row_pass.h"
#include "solver/team_slice.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr int kTileShift = 4;            // 16 x 16 cells per lock: wider than the widest brush (13)
constexpr int kSpinsBeforeSleep = 64;    // about 5 microseconds of PAUSE on current x86 cores
constexpr int kSleepsForStepLocks = 64;  // sleeping waits in a run before tiles go every step

// Lock word states: free, held, and held with a thread asleep on it (the holder wakes one).
constexpr uint32_t kFree = 0, kHeld = 1, kHeldWithSleepers = 2;

// One lock per tile, alone on its cache line so that locking neighbouring tiles from different
// threads does not bounce a shared line.
struct alignas(64) TileLock {
  std::atomic<uint32_t> held{kFree};
};

void pause() {
#if defined(__x86_64__)
  _mm_pause();
#endif
}

// A step holds its tiles for well under a microsecond: a short spin catches the release. Waiting
// longer means the holder was descheduled (a busy host): sleep until it releases the tile, and
// count the sleep in sleeps.
void lockTile(TileLock& l, std::atomic<int>& sleeps) {
  for (int spin = 0; spin < kSpinsBeforeSleep; ++spin) {
    uint32_t expected = kFree;
    if (l.held.load(std::memory_order_relaxed) == kFree &&
        l.held.compare_exchange_strong(expected, kHeld, std::memory_order_acquire))
      return;
    pause();
  }
  sleeps.fetch_add(1, std::memory_order_relaxed);
  // Whoever takes the word from here on marks it as slept on, so its release wakes the next.
  while (l.held.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
    l.held.wait(kHeldWithSleepers, std::memory_order_relaxed);
}

// One attempt, no wait: whether the tile is now this thread's.
bool tryLockTile(TileLock& l) {
  uint32_t expected = kFree;
  return l.held.load(std::memory_order_relaxed) == kFree &&
         l.held.compare_exchange_strong(expected, kHeld, std::memory_order_acquire);
}

void unlockTile(TileLock& l) {
  if (l.held.exchange(kFree, std::memory_order_release) == kHeldWithSleepers) l.held.notify_one();
}

// The CPU writer of dropContinue: tryClaim locks the tiles of the square, add is a plain add. A
// droplet stays on one tile for several steps, so the tiles stay locked across steps until a claim
// needs a tile not held or the droplet finishes: most steps then take no lock at all, which spares
// the exchange (a full barrier that waits for the line and for all earlier stores) and keeps the
// lock line in this core's cache. A claim that needs another tile gives back all it holds first and
// locks the new set in ascending order, so a thread never waits while holding a tile out of order:
// no deadlock.
class TileLockedCells {
 public:
  TileLockedCells(TileLock* locks, int tilesPerRow, std::atomic<int>& sleeps)
      : locks_(locks), tilesPerRow_(tilesPerRow), sleeps_(sleeps) {}

  // The next step most likely claims the tile of its own cell: fetch that lock word for
  // writing a step ahead, so the exchange (if one is needed) finds it in this core's cache.
  void expect(int x, int y) {
    trn::prefetchForWrite(&locks_[(x >> kTileShift) + (y >> kTileShift) * tilesPerRow_]);
  }
  // A claim that may be refused: when a tile of the square is taken, lets go of everything and
  // answers false at once (the droplet is parked and tried again later), unless the writer is in
  // its waiting mode (wait()), where it waits for the tiles as a plain claim does.
  bool tryClaim(int x0, int y0, int x1, int y1) {
    const int tx0 = x0 >> kTileShift, tx1 = x1 >> kTileShift;
    const int ty0 = y0 >> kTileShift, ty1 = y1 >> kTileShift;
    if (holds(tx0, ty0, tx1, ty1)) return true;
    finish();
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) {
        const int t = tx + ty * tilesPerRow_;
        if (waiting_) {
          lockTile(locks_[t], sleeps_);
        } else if (!tryLockTile(locks_[t])) {
          refused_ = t;
          finish();
          return false;
        }
        held_[count_++] = t;
      }
    return true;
  }
  // The tile that refused the last refused claim.
  int refused() const { return refused_; }
  // Whether tile t looks free now: one read of its lock word, which stays in this core's cache
  // for as long as its holder keeps it.
  bool looksFree(int t) const { return locks_[t].held.load(std::memory_order_relaxed) == kFree; }
  // Whether refused claims wait for their tiles instead (a parked droplet that must end now).
  void wait(bool on) { waiting_ = on; }
  // End of the droplet: unlock every tile held.
  void finish() {
    for (int k = 0; k < count_; ++k) unlockTile(locks_[held_[k]]);
    count_ = 0;
  }
  void add(float* p, float v) { *p += v; }
  // End of a step: the tiles stay held for the next step unless waits have slept often.
  void endStep() {
    if (count_ > 0 && sleeps_.load(std::memory_order_relaxed) >= kSleepsForStepLocks) finish();
  }

 private:
  // Whether every tile of [tx0, tx1] x [ty0, ty1] is held already.
  bool holds(int tx0, int ty0, int tx1, int ty1) const {
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) {
        const int t = tx + ty * tilesPerRow_;
        bool found = false;
        for (int k = 0; k < count_; ++k) found = found || held_[k] == t;
        if (!found) return false;
      }
    return true;
  }

  TileLock* locks_;
  int tilesPerRow_;
  std::atomic<int>& sleeps_;
  int held_[4] = {};
  int count_ = 0;
  int refused_ = 0;
  bool waiting_ = false;
};

// Droplets of one thread whose step could not take its tiles yet. After every droplet the
// thread starts, each is tried again once the tile that refused it looks free (a look at a lock
// word this core holds in its cache, so a long list of droplets waiting on a holder that lost its
// core costs little); when all places are taken the oldest waits for its tiles, and the thread
// ends the rest the same way when its share of droplets is done. The places are many because a
// holder the system has descheduled keeps its tiles for a whole time slice of another program,
// while the droplets flowing down the same valley keep arriving. A thread thus never waits on a
// tile while it has other droplets to run: such a holder delays only the droplets that need its
// tiles.
class ParkedDroplets {
 public:
  static constexpr int kPlaces = 256;

  // Runs droplet st on and keeps it if it has to wait; returns the steps of droplets that end.
  uint64_t run(trn::DropState st, const trn::Grid& g, const trn::DropC& c, const trn::DropBrush& b,
               TileLockedCells& cells) {
    uint64_t steps = retry(g, c, b, cells);
    if (trn::dropContinue(st, g, c, b, cells)) return steps + st.step;
    if (count_ == kPlaces) steps += endOldest(g, c, b, cells);
    blocked_[count_] = cells.refused();
    place_[count_++] = st;
    return steps;
  }
  // Ends every parked droplet, oldest first, waiting for tiles where it must.
  uint64_t drain(const trn::Grid& g, const trn::DropC& c, const trn::DropBrush& b,
                 TileLockedCells& cells) {
    uint64_t steps = retry(g, c, b, cells);
    for (int k = 0; k < count_; ++k) steps += endWaiting(place_[k], g, c, b, cells);
    count_ = 0;
    return steps;
  }

 private:
  // One more try for each parked droplet whose refusing tile looks free now, oldest first.
  uint64_t retry(const trn::Grid& g, const trn::DropC& c, const trn::DropBrush& b,
                 TileLockedCells& cells) {
    uint64_t steps = 0;
    int kept = 0;
    for (int k = 0; k < count_; ++k) {
      if (cells.looksFree(blocked_[k])) {
        if (trn::dropContinue(place_[k], g, c, b, cells)) {
          steps += place_[k].step;
          continue;
        }
        blocked_[k] = cells.refused();
      }
      place_[kept] = place_[k];
      blocked_[kept++] = blocked_[k];
    }
    count_ = kept;
    return steps;
  }
  // Ends droplet st, waiting for its tiles; returns its steps.
  static uint64_t endWaiting(trn::DropState& st, const trn::Grid& g, const trn::DropC& c,
                             const trn::DropBrush& b, TileLockedCells& cells) {
    cells.wait(true);
    trn::dropContinue(st, g, c, b, cells);
    cells.wait(false);
    return st.step;
  }
  // Ends the oldest parked droplet, waiting for its tiles, and frees its place.
  uint64_t endOldest(const trn::Grid& g, const trn::DropC& c, const trn::DropBrush& b,
                     TileLockedCells& cells) {
    const uint64_t steps = endWaiting(place_[0], g, c, b, cells);
    for (int m = 1; m < count_; ++m) {
      place_[m - 1] = place_[m];
      blocked_[m - 1] = blocked_[m];
    }
    --count_;
    return steps;
  }

  trn::DropState place_[kPlaces];
  int blocked_[kPlaces] = {};  // the tile that refused each parked droplet's last claim
  int count_ = 0;
};

// The first step of a droplet starts cold on a random cell: fetches the cells of droplet k's
// start (and its tile's lock, through expect) while the droplet before it runs.
template <typename Cells>
void prefetchStart(const trn::Grid& grid, const trn::DropC& c, int64_t k, Cells& cells) {
  const trn::DropStart next = trn::dropStart(static_cast<uint32_t>(k), grid.n, c);
  const int x = static_cast<int>(next.px), y = static_cast<int>(next.py);
  cells.expect(x, y);
  const ptrdiff_t row = static_cast<ptrdiff_t>(y) * grid.n;
  trn::prefetchForWrite(grid.height + x + row);
  trn::prefetchForWrite(grid.height + x + row + grid.n);
  trn::prefetchForWrite(grid.dropFlow + x + row);
}

// The writer of a team of one thread: its droplets run in order and nothing else writes the
// grid, so no tile needs a lock and no claim is refused.
struct OwnCells {
  void expect(int, int) {}
  void claim(int, int, int, int) {}
  void finish() {}
  void add(float* p, float v) { *p += v; }
};

// Droplets of one thread run a few at a time, a step of each in turn: a droplet's steps form one
// long chain of dependent operations (each step reads the heights the step before wrote), and
// the processor overlaps the chains of several droplets where it cannot shorten one. Droplets
// run together only when none can reach a cell another reads or writes: a droplet moves at most
// one cell a step and writes at most the brush radius and reads one cell beyond where it is, so
// droplets whose start boxes of `reach` cells around them do not overlap never meet, and the
// heights each sees are those of the droplets run one after another. A droplet that could meet
// one of the group waits for the next group. On a grid whose heights stay in the core's cache
// taking turns costs more than it gains (measured at 512 rows), so smaller grids run their
// droplets one at a time.
class InterleavedDroplets {
 public:
  static constexpr int kGroup = 4;
  static constexpr int kMinRows = 1024;

  InterleavedDroplets(const trn::Grid& g, const trn::DropC& c, const trn::DropBrush& b)
      : g_(g),
        c_(c),
        b_(b),
        reach_(static_cast<float>(c.steps + b.radius + 3)),
        group_(g.n >= kMinRows ? kGroup : 1) {}

  // Runs droplets [0, count) and returns their steps. Everything it calls is inlined, so that
  // the steps of the group's droplets lie side by side in the instruction stream.
  TRN_CPU_CLONES [[gnu::flatten]] uint64_t run(int64_t count, DropletProgress& progress) {
    uint64_t steps = 0;
    int64_t k = 0;
    int64_t counted = 0;  // droplets already added to progress
    while (k < count) {
      if (k - counted >= DropletProgress::kBatch) {
        progress.add(k - counted);
        counted = k;
        progress.poll();
      }
      int size = 0;
      while (size < group_ && k < count && apart(k, size)) {
        members_[size++] = trn::dropBegin(static_cast<uint32_t>(k), g_.n, c_);
        ++k;
        prefetchNext(k);
      }
      steps += size == 1 ? runAlone(members_[0]) : runTogether(size);
    }
    return steps;
  }

 private:
  // Whether droplet k's start lies more than two reaches from that of each of the first `size`
  // droplets of the group, on one axis at least.
  bool apart(int64_t k, int size) const {
    const trn::DropStart s = trn::dropStart(static_cast<uint32_t>(k), g_.n, c_);
    for (int m = 0; m < size; ++m)
      if (std::fabs(s.px - members_[m].px) <= 2.0f * reach_ &&
          std::fabs(s.py - members_[m].py) <= 2.0f * reach_)
        return false;
    return true;
  }
  void prefetchNext(int64_t k) { prefetchStart(g_, c_, k, cells_); }
  uint64_t runAlone(trn::DropState& st) {
    trn::dropContinue(st, g_, c_, b_, cells_);
    return st.step;
  }
  // One step of each unfinished droplet, then the writes of those steps, in turn: the steps'
  // chains lie side by side, and no droplet's writes are in the way of another's step.
  uint64_t runTogether(int size) {
    uint64_t steps = 0;
    trn::StepWrite wr[kGroup];
    bool inside[kGroup];
    const uint32_t last = static_cast<uint32_t>(c_.steps);
    bool first = true;
    for (int left = last > 0 ? size : 0; left > 0; first = false) {
      for (int m = 0; m < size; ++m)
        if (!members_[m].done)
          inside[m] = trn::dropStep(members_[m], g_, c_, b_, cells_, first, wr[m]);
      for (int m = 0; m < size; ++m) {
        trn::DropState& st = members_[m];
        if (st.done) continue;
        trn::writeStep(wr[m], g_, c_, b_, cells_);
        if (!inside[m] || st.step >= last) {
          st.done = true;
          steps += st.step;
          --left;
        }
      }
    }
    return steps;
  }

  const trn::Grid& g_;
  const trn::DropC& c_;
  const trn::DropBrush& b_;
  float reach_;
  int group_;  // droplets that may run together
  OwnCells cells_;
  trn::DropState members_[kGroup];
};

}  // namespace

TRN_CPU_CLONES uint64_t runDroplets(const trn::Grid& grid, const trn::DropC& c, int64_t count,
                                    const SolveProgress* report) {
  if (count <= 0) return 0;
  DropletProgress progress(report, count);
  assert(grid.n == c.n && grid.height && grid.dropFlow);
  const int tiles = (grid.n + (1 << kTileShift) - 1) >> kTileShift;
  const std::unique_ptr<TileLock[]> locks(new TileLock[static_cast<size_t>(tiles) * tiles]);
  trn::DropBrush brush;
  trn::makeDropBrush(brush, grid.n, c);
  uint64_t steps = 0;
  std::atomic<int> sleeps{0};  // waits of this run that went to sleep
#pragma omp parallel reduction(+ : steps) if (grid.n >= trn::kMinParallelRows)
  {
    if (omp_get_num_threads() == 1) {
      steps += InterleavedDroplets(grid, c, brush).run(count, progress);
    } else {
      trn::joinTeamSlice();
      TileLockedCells cells(locks.get(), tiles, sleeps);
      ParkedDroplets parked;
      const bool owner = omp_get_thread_num() == 0;  // the thread the solve runs on
      int64_t finished = 0;                          // since this thread's last add
#pragma omp for schedule(dynamic, 64) nowait
      for (int64_t k = 0; k < count; ++k) {
        prefetchStart(grid, c, k + 1, cells);
        steps +=
            parked.run(trn::dropBegin(static_cast<uint32_t>(k), grid.n, c), grid, c, brush, cells);
        if (++finished == DropletProgress::kBatch && progress.on()) {
          progress.add(finished);
          finished = 0;
          if (owner) progress.poll();
        }
      }
      steps += parked.drain(grid, c, brush, cells);
    }
  }
  progress.finish();
  return steps;
}

void runDropClamp(const trn::Grid& grid, const trn::GenC& g, const trn::EroC& e) {
  const int n = grid.n;
  trn::rowPass(n, [&](int y) {
    for (int x = 0; x < n; ++x) trn::dropClampCell(x, y, grid, g, e);
  });
}
