// The progress line: drawn at most ten times a second on a terminal; plain lines elsewhere.
#include "app/progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace geolume {

ProgressLine::ProgressLine(const std::string& what)
    : what_(what), terminal_(::isatty(STDERR_FILENO) == 1), delayMs_(1000) {
  if (const char* d = std::getenv("GEOLUME_PROGRESS_DELAY_MS")) delayMs_ = std::atoi(d);
  start_ = lastDraw_ = Clock::now();
}

ProgressLine::~ProgressLine() {
  finish();
}

void ProgressLine::report(void* user, const char* stage, int done, int total) {
  static_cast<ProgressLine*>(user)->update(stage, done, total);
}

void ProgressLine::update(const char* stage, int done, int total) {
  const Clock::time_point now = Clock::now();
  if (std::strcmp(stage, "done") == 0) {
    finish();
    return;
  }
  if (std::strcmp(stage, "generate") == 0 && done == 0) {
    finish();
    start_ = now;
    running_ = true;
  }
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  if (elapsed * 1000.0 < delayMs_) return;
  const int percent = total > 0 ? int(100.0 * done / total) : 0;
  char line[160];
  std::snprintf(line, sizeof line, "%s: %s %d/%d (%d%%) %.1f s", what_.c_str(), stage, done, total,
                percent, elapsed);
  // A new stage, or the next quarter of a long one.
  const int quarter = total > 0 ? 4 * done / total : 0;
  const bool plainLine = stage_ != stage || quarter != quarter_;
  stage_ = stage;
  quarter_ = quarter;
  draw(line, plainLine);
}

void ProgressLine::bytes(uint64_t written) {
  const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
  if (elapsed * 1000.0 < delayMs_) return;
  char line[160];
  std::snprintf(line, sizeof line, "%s: writing %.1f MB %.1f s", what_.c_str(), written / 1e6,
                elapsed);
  const int step = int(written >> 26);
  const bool plainLine = stage_ != "writing" || step != quarter_;
  stage_ = "writing";
  quarter_ = step;
  draw(line, plainLine);
}

// On a terminal the line is redrawn at most ten times a second; elsewhere only plain lines are
// written.
void ProgressLine::draw(const char* line, bool plainLine) {
  const Clock::time_point now = Clock::now();
  if (terminal_) {
    if (shown_ && std::chrono::duration<double>(now - lastDraw_).count() < 0.1) return;
    std::fprintf(stderr, "\r%-70s", line);
  } else {
    if (!plainLine) return;
    std::fprintf(stderr, "%s\n", line);
  }
  std::fflush(stderr);
  shown_ = true;
  lastDraw_ = now;
}

void ProgressLine::start() {
  finish();
  start_ = Clock::now();
  running_ = true;
}

void ProgressLine::finish() {
  if (shown_ && running_) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    char line[160];
    std::snprintf(line, sizeof line, "%s: done in %.1f s", what_.c_str(), elapsed);
    if (terminal_)
      std::fprintf(stderr, "\r%-70s\n", line);
    else
      std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
  }
  shown_ = false;
  running_ = false;
  stage_.clear();
  quarter_ = -1;
}

}  // namespace geolume
