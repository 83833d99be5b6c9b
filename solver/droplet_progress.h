// Progress of a droplet run: the threads running droplets add what they finished to one counter
// in batches (a relaxed add every kBatch droplets, nothing per droplet), and the thread that owns
// the solve's progress callback reports it as "droplets" done of total at a bounded rate. Without
// a reporter nothing is counted. Results never depend on it.
#pragma once

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>

#include "solver/solve_progress.h"

class DropletProgress {
 public:
  static constexpr int64_t kBatch = 1024;

  // Reports 0 of total at once.
  DropletProgress(const SolveProgress* progress, int64_t total)
      : progress_(progress && progress->report ? progress : nullptr), total_(total) {
    while (total_ / unit_ > INT_MAX) unit_ *= 2;
    if (progress_) send(0);
  }

  bool on() const { return progress_ != nullptr; }

  // Droplets finished by the calling thread since its last add.
  void add(int64_t finished) {
    if (progress_) done_.fetch_add(finished, std::memory_order_relaxed);
  }

  // On the thread owning the callback: reports the count if the last report is older than
  // kIntervalMs.
  [[gnu::noinline]] void poll() {
    if (!progress_) return;
    const Clock::time_point now = Clock::now();
    if (now - last_ < std::chrono::milliseconds(kIntervalMs)) return;
    last_ = now;
    send(done_.load(std::memory_order_relaxed));
  }

  // On the thread owning the callback: reports the count now.
  [[gnu::noinline]] void report() {
    if (progress_) send(done_.load(std::memory_order_relaxed));
  }

  // On the thread owning the callback, after the run: reports total of total.
  void finish() {
    if (progress_) send(total_);
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kIntervalMs = 100;

  void send(int64_t done) {
    if (done > total_) done = total_;
    reportSolveProgress(progress_, "droplets", static_cast<int>(done / unit_),
                        static_cast<int>(total_ / unit_));
  }

  const SolveProgress* progress_;
  int64_t total_;
  int64_t unit_ = 1;  // droplets a reported step, so that the total fits an int
  std::atomic<int64_t> done_{0};
  Clock::time_point last_ = Clock::now();
};
