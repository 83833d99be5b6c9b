// A fixed array of slots, each a path buffer and an atomic state (free, filling, listed, taken
// by the remover), claimed by compare-and-swap: no lock and no allocation, so a signal handler
// may walk it while other threads list and unlist. The remover marks the list as ending before
// it walks it and a writer checks that mark after listing (both sequentially consistent), so a
// path is either seen by the walk or never created.
#include "host/temporary_list.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {

namespace {

// Writes in progress at once: an export stages one file at a time per writer thread, a folder
// write all of its files (a tiled export's few hundred).
constexpr int kSlots = 1024;
constexpr size_t kPathBytes = 4096;  // PATH_MAX

enum State : int { kFree, kFilling, kListed, kTaken };

struct Slot {
  std::atomic<int> state{kFree};
  bool folder = false;
  char path[kPathBytes];
};

Slot gSlots[kSlots];
std::atomic<bool> gEnding{false};

// Unlinks the plain entries of the folder at path and then the folder, through raw
// getdents64 (opendir allocates).
void removeFolder(const char* path) noexcept {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buf[4096];
    for (;;) {
      const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        struct Entry {
          uint64_t ino;
          int64_t off;
          unsigned short reclen;
          unsigned char type;
          char name[1];
        };
        const auto* e = reinterpret_cast<const Entry*>(buf + at);
        const char* name = buf + at + offsetof(Entry, name);
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(fd, name, 0);
        at += e->reclen;
      }
    }
    ::close(fd);
  }
  ::rmdir(path);
}

}  // namespace

int listTemporary(const char* path, bool folder) noexcept {
  const size_t length = std::strlen(path);
  if (length >= kPathBytes) return kUnlisted;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!gSlots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(gSlots[i].path, path, length + 1);
    gSlots[i].folder = folder;
    gSlots[i].state.store(kListed);
    if (gEnding.load())
      for (;;) ::pause();  // the remover may have walked past this slot; never create the path
    return i;
  }
  return kUnlisted;
}

void unlistTemporary(int slot) noexcept {
  if (slot < 0 || slot >= kSlots) return;
  int expected = kListed;
  // A slot the remover has taken stays taken: the program is ending.
  gSlots[slot].state.compare_exchange_strong(expected, kFree);
}

void removeListedTemporaries() noexcept {
  gEnding.store(true);
  // Files first: a staged file may sit in a listed folder.
  for (const bool folders : {false, true})
    for (Slot& s : gSlots) {
      if (s.state.load() != kListed || s.folder != folders) continue;
      int expected = kListed;
      if (!s.state.compare_exchange_strong(expected, kTaken)) continue;
      if (folders)
        removeFolder(s.path);
      else
        ::unlink(s.path);
    }
}

}  // namespace host
