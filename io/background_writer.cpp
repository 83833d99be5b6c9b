// A queue under one mutex and a thread started with the first file. The writer takes a file off
// the queue, syncs and renames it without the lock held, then records its outcome; finish()
// waits until the outcomes match the files added.
#include "io/background_writer.h"

#include <algorithm>
#include <chrono>

namespace geolume::io {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

BackgroundWriter::~BackgroundWriter() {
  finish();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundWriter::add(PendingFile file) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string folder = folderOf(file.target());
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
      folders_.push_back(folder);
    queue_.push_back(std::move(file));
    ++added_;
    if (!thread_.joinable()) thread_ = std::thread(&BackgroundWriter::run, this);
  }
  wake_.notify_one();
}

void BackgroundWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    PendingFile file = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    std::string outcome;
    double seconds = 0.0;
    try {
      const Clock::time_point start = Clock::now();
      file.sync();
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      file.commit(false);
    } catch (const WriteError& e) {
      outcome = e.what();
    }
    lock.lock();
    syncSeconds_ += seconds;
    outcomes_.push_back(std::move(outcome));
    done_.notify_all();
  }
}

std::vector<std::string> BackgroundWriter::finish() {
  std::vector<std::string> folders, outcomes;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return outcomes_.size() == added_; });
    folders.swap(folders_);
    outcomes.swap(outcomes_);
    added_ = 0;
  }
  for (const std::string& f : folders) syncFolder(f);
  return outcomes;
}

double BackgroundWriter::syncSeconds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return syncSeconds_;
}

}  // namespace geolume::io
