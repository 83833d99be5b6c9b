// Finishing written files off the thread that made them: one writer thread flushes each handed
// file to disk (fsync) and renames it over its final name, in the order the files were handed
// over, while the caller computes the next. The folders are synced once, when all are done, so a
// caller that reports success only after finish() never reports a file that is not on disk.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/atomic_write.h"

namespace geolume::io {

class BackgroundWriter {
 public:
  BackgroundWriter() = default;
  // Finishes what is queued (see finish()).
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Queues a file written with SyncTiming::kLater; it is synced and renamed after every file
  // queued before it. Any thread, but one at a time.
  void add(PendingFile file);

  // Waits until every queued file is on disk under its final name or has failed, then syncs
  // each of their folders once. Returns one entry per file queued since the last finish(), in
  // order: empty for a file in place, else its one-line error ("cannot write ...").
  std::vector<std::string> finish();

  // Seconds the writer thread spent flushing files to disk (fsync) since it was made.
  double syncSeconds() const;

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<PendingFile> queue_;
  std::vector<std::string> outcomes_;
  std::vector<std::string> folders_;
  size_t added_ = 0;
  bool stopping_ = false;
  double syncSeconds_ = 0.0;
  std::thread thread_;
};

}  // namespace geolume::io
