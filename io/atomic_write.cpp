// Write-to-temporary-then-rename on POSIX. The temporary is opened with O_EXCL | O_NOFOLLOW under
// an unpredictable name, so a file or link planted in the folder can neither receive the data nor
// redirect it; rename(2) within one folder replaces the final file atomically.
#include "io/atomic_write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <streambuf>
#include <system_error>
#include <utility>
#include <vector>

#include "host/temporary_list.h"

namespace geolume::io {

namespace {

// Names tried before giving up when every one is taken (a collision of 64 random bits means
// someone is planting files at the names this process draws).
constexpr int kNameAttempts = 16;
// Links followed before a path counts as a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;

std::string inFolder(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Output to a file descriptor through a 64 KiB buffer; the first write error is kept (errno)
// and fails every later write.
class FdBuf : public std::streambuf {
 public:
  explicit FdBuf(int fd) : fd_(fd), buf_(kBufferBytes) {
    setp(buf_.data(), buf_.data() + kBufferBytes);
  }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override { return drain() ? 0 : -1; }
  // Blocks of a buffer's size or more go straight to the file.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n < static_cast<std::streamsize>(kBufferBytes)) return std::streambuf::xsputn(s, n);
    return drain() && writeAll(s, static_cast<size_t>(n)) ? n : 0;
  }

 private:
  static constexpr size_t kBufferBytes = 1 << 16;

  bool drain() {
    const size_t n = static_cast<size_t>(pptr() - pbase());
    setp(buf_.data(), buf_.data() + kBufferBytes);
    return writeAll(buf_.data(), n);
  }
  bool writeAll(const char* p, size_t n) {
    while (error_ == 0 && n > 0) {
      const ssize_t w = ::write(fd_, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        error_ = w < 0 ? errno : EIO;
        break;
      }
      p += w;
      n -= static_cast<size_t>(w);
    }
    return error_ == 0;
  }

  int fd_;
  std::vector<char> buf_;
  int error_ = 0;
};

// Flushes fd to disk and closes it. On failure throws with fd closed.
void syncAndClose(int fd, const std::string& path) {
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    throw writeError(path, err);
  }
  if (::close(fd) != 0) throw writeError(path, errno);
}

// Runs fill into the new file fd (at name) and flushes it to the kernel; with kNow also fsyncs
// and closes it. Returns fd while it is open, else -1. On any failure the file is closed and
// removed, and the error (or fill's exception) is thrown.
int fillFile(int fd, const std::string& name, const WriteFill& fill, const std::string& path,
             SyncTiming timing) {
  try {
    FdBuf buf(fd);
    std::ostream out(&buf);
    fill(out);
    out.flush();
    if (!out) throw buf.error() ? writeError(path, buf.error()) : writeError(path, "write failed");
    if (timing == SyncTiming::kLater) return fd;
    const int closing = fd;
    fd = -1;
    syncAndClose(closing, path);
    return -1;
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(name.c_str());
    throw;
  }
}

}  // namespace

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

uint64_t randomNameBits() {
  uint64_t bits = 0;
  ssize_t got;
  do {
    got = ::getrandom(&bits, sizeof bits, 0);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof bits)) return bits;
  std::random_device device;  // kernels without getrandom
  return (uint64_t{device()} << 32) ^ device();
}

std::string temporaryName(uint64_t bits) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  std::string name = ".geolume-";
  for (int i = 0; i < 13; ++i, bits >>= 5) name += kDigits[bits & 31];
  return name + ".tmp";
}

WriteError writeError(const std::string& path, const std::string& reason) {
  return WriteError("cannot write '" + path + "': " + reason);
}

WriteError writeError(const std::string& path, int err) {
  return writeError(path, std::generic_category().message(err));
}

std::string createUnderTemporaryName(const std::string& folder,
                                     const std::function<int(const std::string&)>& create,
                                     NameBits bits, const std::string& errorPath) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = inFolder(folder, temporaryName(bits()));
    const int err = create(name);
    if (err == 0) return name;
    if (err != EEXIST) throw writeError(errorPath, err);
  }
  throw writeError(errorPath, EEXIST);
}

std::string resolveLinks(const std::string& path) {
  std::string p = path;
  std::vector<char> buf(256);
  for (int hops = 0;; ++hops) {
    struct stat st;
    // A path that cannot be examined is written as it stands; creating the temporary then
    // reports the system's reason.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    if (hops == kMaxLinks) throw writeError(path, ELOOP);
    ssize_t n;
    while ((n = ::readlink(p.c_str(), buf.data(), buf.size())) == static_cast<ssize_t>(buf.size()))
      buf.resize(buf.size() * 2);
    if (n < 0) throw writeError(path, errno);
    const std::string link(buf.data(), static_cast<size_t>(n));
    p = !link.empty() && link.front() == '/' ? link : inFolder(folderOf(p), link);
  }
}

PendingFile::PendingFile(const std::string& path, const WriteFill& fill, NameBits bits,
                         SyncTiming timing, FinalLink link)
    : path_(path),
      target_(link == FinalLink::kFollow ? resolveLinks(path) : path),
      listed_(host::kUnlisted) {
  if (target_.empty()) throw writeError(path_, ENOENT);
  struct stat old;
  // A link kept as the final name is replaced like a missing file: the new file takes the
  // umask's permission bits, not its target's.
  const bool replacing = (link == FinalLink::kFollow ? ::stat(target_.c_str(), &old)
                                                     : ::lstat(target_.c_str(), &old)) == 0 &&
                         !S_ISLNK(old.st_mode);
  if (replacing && S_ISDIR(old.st_mode)) throw writeError(path_, EISDIR);
  // Renaming over a device or a pipe would replace the node itself, not write into it.
  if (replacing && !S_ISREG(old.st_mode)) throw writeError(path_, "not a regular file");

  int fd = -1;
  temporary_ = createUnderTemporaryName(
      folderOf(target_),
      [&](const std::string& name) {
        listed_ = host::listTemporary(name.c_str(), false);
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return 0;
        const int err = errno;
        host::unlistTemporary(listed_);
        listed_ = host::kUnlisted;
        return err;
      },
      bits, path_);

  // A replaced file keeps its permission bits (not set-id bits); a new one has the umask's.
  if (replacing && ::fchmod(fd, old.st_mode & 0777) != 0) {
    const int err = errno;
    ::close(fd);
    dropTemporary();
    throw writeError(path_, err);
  }
  try {
    fd_ = fillFile(fd, temporary_, fill, path_, timing);
  } catch (...) {
    temporary_.clear();  // removed already
    host::unlistTemporary(listed_);
    listed_ = host::kUnlisted;
    throw;
  }
}

void PendingFile::dropTemporary() noexcept {
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  temporary_.clear();
  host::unlistTemporary(listed_);
  listed_ = host::kUnlisted;
}

void writeNewFile(const std::string& path, const WriteFill& fill) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw writeError(path, errno);
  fillFile(fd, path, fill, path, SyncTiming::kNow);
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  dropTemporary();
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      listed_(other.listed_),
      fd_(other.fd_) {
  other.temporary_.clear();
  other.listed_ = host::kUnlisted;
  other.fd_ = -1;
}

void PendingFile::sync() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  try {
    syncAndClose(fd, path_);
  } catch (...) {
    dropTemporary();
    throw;
  }
}

void PendingFile::commit(bool syncItsFolder) {
  if (temporary_.empty()) return;
  sync();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    dropTemporary();
    throw writeError(path_, err);
  }
  temporary_.clear();
  host::unlistTemporary(listed_);
  listed_ = host::kUnlisted;
  if (syncItsFolder) syncFolder(folderOf(target_));
}

void writeFileAtomic(const std::string& path, const WriteFill& fill, NameBits bits,
                     FinalLink link) {
  PendingFile(path, fill, bits, SyncTiming::kNow, link).commit();
}

void writeFileAtomic(const std::string& path, std::string_view bytes, FinalLink link) {
  writeFileAtomic(
      path,
      [bytes](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      },
      randomNameBits, link);
}

}  // namespace geolume::io
