// An exclusive lock on a folder for as long as a command writes a set of files into it, so two
// exports into one folder never mix their files: the second is refused at once (it does not
// wait, so a pipeline sees the clash instead of a stall). The lock is flock(2) on the folder
// itself, advisory, released when the process ends however it ends.
#pragma once

#include <string>

namespace geolume {

class FolderLock {
 public:
  // Makes folder when missing (one level, as the export does) and locks it. Throws CommandError
  // naming the folder when another process holds the lock. A folder that cannot be made or
  // opened is not locked: the writes into it then fail with their own reasons.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace geolume
