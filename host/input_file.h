// Reading a file named by outside input (a scene, a settings file, a mesh source): regular files
// only, opened without blocking so a FIFO or device is refused at once instead of waited on, and
// never more than a limit read, whatever size the file claims (/dev/zero says 0).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace host {

// Reads path whole into bytes when it is a regular file of at most limit bytes. Otherwise
// returns false with error set to one short reason ("no such file", "it is a folder", "not a
// regular file", "larger than N bytes", the system's reason); bytes is then left empty.
bool readInputFile(const std::string& path, size_t limit, std::string& bytes, std::string& error);

// Opens path for reading when it is a regular file and returns its descriptor (close-on-exec)
// with st filled from it. Otherwise returns -1 with error set to the reasons above.
int openInputFile(const std::string& path, struct stat& st, std::string& error);

}  // namespace host
