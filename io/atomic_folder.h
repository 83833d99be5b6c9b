// A set of files written into one folder whole or not at all: a new folder is filled under a
// temporary name beside it and renamed into place; in an existing folder every file is written
// beside its final name first and the renames follow in order.
#pragma once

#include <string>
#include <vector>

#include "io/atomic_write.h"

namespace geolume::io {

struct FolderFile {
  std::string name;  // a plain file name inside the folder
  WriteFill fill;
};

// Writes dir/<name> for every file. When dir does not exist, it and its missing parents are
// created and dir appears complete in one rename. When it exists (through links too), its files
// of these names are replaced in the order given, so a summary listed last is replaced after the
// files it describes; other files there are left alone. Throws WriteError (or what a fill
// throws); before any rename nothing of the write is left behind, parents this call made included.
void writeFolderAtomic(const std::string& dir, const std::vector<FolderFile>& files,
                       NameBits bits = randomNameBits);

}  // namespace geolume::io
