// Helpers of the io tests: name draws the test decides, a run of a write in a child process (as the
// unprivileged user nobody when the tests run as root, who may write anywhere, or under a file size
// limit), the entries of a folder, and planting entries.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"

namespace iotest {

namespace fs = std::filesystem;
using cli::readText;
using cli::sortedNames;
using cli::TempFolder;

constexpr uid_t kNobody = 65534;

// Name draws for the temporaries, decided by the test: handed out in order, the last one
// repeated, so a test can plant entries at the names a write will try.
inline std::vector<uint64_t> gDraws;
inline size_t gNextDraw = 0;
inline uint64_t scriptedBits() {
  const uint64_t v = gDraws[std::min(gNextDraw, gDraws.size() - 1)];
  ++gNextDraw;
  return v;
}
inline void scriptDraws(std::vector<uint64_t> draws) {
  gDraws = std::move(draws);
  gNextDraw = 0;
}
constexpr uint64_t kFirstDraw = 0x0123456789abcdefull, kSecondDraw = 0xfedcba9876543210ull;

struct ChildLimits {
  bool unprivileged = false;  // run as nobody when this process is root
  long fileSizeBytes = -1;    // RLIMIT_FSIZE; -1 for none
};

// Runs fn in a forked child and returns what it returned ("child failed" when the child died).
// A child that should write as a user without rights needs the folders above to be searchable.
inline std::string inChild(const ChildLimits& limits, const std::function<std::string()>& fn) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string text;
    bool ok = true;
    if (limits.unprivileged && ::geteuid() == 0)
      ok = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    if (ok && limits.fileSizeBytes >= 0) {
      // Writes past the limit then fail with EFBIG instead of raising SIGXFSZ.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit lim{static_cast<rlim_t>(limits.fileSizeBytes),
                       static_cast<rlim_t>(limits.fileSizeBytes)};
      ok = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    text = ok ? fn() : "cannot set up the child";
    const ssize_t w = ::write(fds[1], text.data(), text.size());
    ::_exit(w == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed: " + text;
}

// The what() of the exception fn throws, "no error" when it returns.
template <class F>
std::string errorOf(F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

// Entries of dir whose names the atomic writes use for their temporaries.
inline std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind(".geolume-", 0) == 0) found.push_back(e.path());
  return found;
}

inline void writeText(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace iotest
