// One open(2) with O_NONBLOCK, fstat of the descriptor (not of the name, which could be swapped
// in between) and reads of at most limit + 1 bytes: the extra byte tells a file at the limit from
// a larger one without trusting st_size, which is 0 for /proc files and some devices.
#include "host/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace host {

namespace {

// Reads of this size at most, so a file that grows while it is read never makes one huge buffer.
constexpr size_t kChunkBytes = size_t(1) << 20;

bool failWith(std::string& error, std::string& bytes, const std::string& reason) {
  error = reason;
  bytes.clear();
  bytes.shrink_to_fit();
  return false;
}

}  // namespace

int openInputFile(const std::string& path, struct stat& st, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENOENT ? "no such file" : std::strerror(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0)
    error = std::strerror(errno);
  else if (S_ISDIR(st.st_mode))
    error = "it is a folder";
  else if (!S_ISREG(st.st_mode))
    error = "not a regular file";
  else
    return fd;
  ::close(fd);
  return -1;
}

bool readInputFile(const std::string& path, size_t limit, std::string& bytes, std::string& error) {
  bytes.clear();
  struct stat st;
  std::string reason;
  const int fd = openInputFile(path, st, reason);
  if (fd < 0) return failWith(error, bytes, reason);
  try {
    // The claimed size is a hint for the first allocation only.
    if (st.st_size > 0) bytes.reserve(size_t(st.st_size) <= limit ? size_t(st.st_size) + 1 : 0);
    for (;;) {
      const size_t want = std::min(kChunkBytes, limit + 1 - bytes.size());
      const size_t at = bytes.size();
      bytes.resize(at + want);
      const ssize_t n = ::read(fd, bytes.data() + at, want);
      if (n < 0 && errno == EINTR) {
        bytes.resize(at);
        continue;
      }
      if (n < 0) {
        reason = std::strerror(errno);
        break;
      }
      bytes.resize(at + size_t(n));
      if (n == 0) break;
      if (bytes.size() > limit) {
        reason = "larger than " + std::to_string(limit) + " bytes";
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    reason = "not enough memory to read it";
  }
  ::close(fd);
  if (!reason.empty()) return failWith(error, bytes, reason);
  return true;
}

}  // namespace host
