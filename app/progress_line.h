// Progress of long work on stderr: after about a second, one updating line on a terminal (stage,
// percentage, elapsed time), plain lines otherwise (each new stage and each quarter of a long
// one), nothing under --quiet. The delay can be shortened with GEOLUME_PROGRESS_DELAY_MS (tests).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace geolume {

class ProgressLine {
 public:
  explicit ProgressLine(const std::string& what);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // A step of stage: done of total finished. A "generate" step starts a new solve.
  void update(const char* stage, int done, int total);
  // Bytes written so far by work of unknown size (a file): "writing 12.6 MB", after the delay,
  // redrawn on a terminal, a plain line every 64 MiB elsewhere. Times from start().
  void bytes(uint64_t written);
  // Ends the line of a shown solve with its total time.
  void finish();
  // Starts timing a run that reports no "generate" step (a scatter build).
  void start();

  // The callback form the plug-in's data interface takes (user is a ProgressLine).
  static void report(void* user, const char* stage, int done, int total);

 private:
  using Clock = std::chrono::steady_clock;
  std::string what_;
  bool terminal_;
  int delayMs_;
  Clock::time_point start_;
  Clock::time_point lastDraw_;
  bool shown_ = false;
  bool running_ = false;
  std::string stage_;
  int quarter_ = -1;  // of a stage's steps, or 64 MiB steps of bytes
  void draw(const char* line, bool plainLine);
};

}  // namespace geolume
