// The host's progress bar shown on the terminal while a command runs: on stderr, one line
// rewritten in place on a terminal, plain lines otherwise, nothing when quiet. While the bar is
// open a first Ctrl-C or SIGTERM presses its cancel button (a second ends the program).
#pragma once

#include <string>

#include "host/progress.h"

namespace geolume {

class TerminalProgress : public ProgressDisplay {
 public:
  // Installs itself as the host bar's display; the destructor removes it (and stops being the
  // bar a signal cancels, if the bar is still open).
  explicit TerminalProgress(bool quiet);
  ~TerminalProgress() override;
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void started(const std::string& title) override;
  void updated(int percent, const std::string& caption) override;
  void ended() override;

 private:
  void restoreInterrupt();

  bool quiet_;
  bool terminal_;
  std::string title_;
  bool handling_ = false;
};

}  // namespace geolume
