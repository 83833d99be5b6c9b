// LOCK_EX | LOCK_NB on a descriptor of the folder (O_DIRECTORY, links in the path followed, so
// the folder reached through any name has the one lock).
#include "app/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/cli_common.h"

namespace geolume {

FolderLock::FolderLock(const std::string& folder) {
  ::mkdir(folder.c_str(), 0777);  // an existing folder or a failure shows when it is opened
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  int r;
  do {
    r = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return;
  const int err = errno;
  ::close(fd_);
  fd_ = -1;
  if (err == EWOULDBLOCK)
    throw CommandError("another export is writing into '" + folder +
                       "': wait for it to end or choose another folder");
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace geolume
