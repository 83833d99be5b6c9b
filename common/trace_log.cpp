// Trace lines: one open / fprintf / fclose per line in append mode, so lines written from render
// threads never share an open file and each arrives whole. The file sits at a fixed name in a
// world-writable folder, so it is opened without following a symlink planted there, only as a
// regular file (a planted FIFO must not block a render), and created readable by its owner only.
#include "common/trace_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/render_depth.h"

namespace {

std::string& folderOverride() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string traceFilePath() {
  const std::string& f = folderOverride();
  return (f.empty() ? std::string(kTraceFolder) : f) + "/" + kTraceFileName;
}

void setTraceFolderForTesting(const std::string& folder) {
  folderOverride() = folder;
}

void traceLine(const char* message) {
  if (!std::getenv("TRN_DEBUG")) return;
  int fd = open(traceFilePath().c_str(),
                O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st;
  std::FILE* f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "a") : nullptr;
  if (!f) {
    close(fd);
    return;
  }
  std::fprintf(f, "%s depth=%d\n", message, renderDepth());
  std::fclose(f);
}
