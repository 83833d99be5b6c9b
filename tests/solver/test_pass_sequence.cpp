// Passes ordered by finished rows: every row of every pass runs once and only after every row of
// the pass before, on any team size, also when the calling thread stalls between passes (as a
// descheduled thread would); the caller hears every pass start, in order.
#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "solver/pass_sequence.h"
#include "tests/solver/settings_fixture.h"

namespace {

struct Trace {
  int n, passes;
  std::vector<std::atomic<int>> runs;      // per pass and row: times run
  std::vector<std::atomic<int>> rowsDone;  // per pass: rows finished
  std::atomic<int> early{0};               // rows that started before their pass was open
  std::vector<int> started;                // passes the caller was told of, in order
  Trace(int n_, int passes_) : n(n_), passes(passes_), runs(n_ * passes_), rowsDone(passes_) {}

  void row(int p, int y) {
    if (p > 0 && rowsDone[p - 1].load() != n) early.fetch_add(1);
    runs[p * n + y].fetch_add(1);
    rowsDone[p].fetch_add(1);
  }
};

TEST(PassSequence, EveryRowOnceAndOnlyAfterThePassBefore) {
  const struct {
    int n, passes, threads, stallPass;  // stallPass: the caller sleeps before it (-1: never)
  } cases[] = {
      {200, 9, 1, -1}, {200, 9, 4, -1}, {257, 6, 16, -1},
      {130, 5, 7, 2},  {100, 4, 8, -1},  // below the team threshold: the caller alone
      {300, 3, 16, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " rows, " << c.threads << " threads");
    const trn::testing::ThreadCount threads(c.threads);
    Trace t(c.n, c.passes);
    trn::runPassSequence(
        c.n, c.passes, [&](int p, int y) { t.row(p, y); },
        [&](int p) {
          t.started.push_back(p);
          if (p == c.stallPass) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
    EXPECT_EQ(t.early.load(), 0);
    int wrong = 0;
    for (const auto& r : t.runs) wrong += r.load() != 1;
    EXPECT_EQ(wrong, 0);
    std::vector<int> expected(c.passes);
    for (int p = 0; p < c.passes; ++p) expected[p] = p;
    EXPECT_EQ(t.started, expected);
  }
}

// Many short jobs in a row, of changing sizes, from two threads at once (one of them finds the
// pool busy now and then and runs its passes another way), some with a row that runs passes of
// its own: a thread that wakes late for an earlier job must never run a row of a later one.
TEST(PassSequence, BackToBackJobsFromTwoThreadsWithNestedPasses) {
  const auto jobs = [](int seed, int threads, int* wrongJobs) {
    omp_set_num_threads(threads);
    for (int j = 0; j < 150; ++j) {
      const int n = 128 + (j * 37 + seed * 11) % 300;
      const int passes = 1 + (j + seed) % 4;
      const bool nested = j % 10 == 3;
      Trace t(n, passes);
      std::atomic<int> innerRows{0};
      trn::runPassSequence(
          n, passes,
          [&](int p, int y) {
            if (nested && y == n / 2)
              trn::runPassSequence(
                  150, 1, [&](int, int) { innerRows.fetch_add(1); }, [](int) {});
            t.row(p, y);
          },
          [](int) {});
      int wrong = t.early.load();
      for (const auto& r : t.runs) wrong += r.load() != 1;
      if (nested) wrong += innerRows.load() != 150 * passes;
      *wrongJobs += wrong != 0;
    }
  };
  int wrongA = 0, wrongB = 0;
  std::thread a(jobs, 1, 16, &wrongA);
  std::thread b(jobs, 2, 5, &wrongB);
  a.join();
  b.join();
  EXPECT_EQ(wrongA, 0);
  EXPECT_EQ(wrongB, 0);
}

TEST(PassSequence, NoPassesRunNothing) {
  int calls = 0;
  trn::runPassSequence(
      200, 0, [&](int, int) { ++calls; }, [&](int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

}  // namespace
