// Safe replacement of files: new contents go to a temporary file with a random name in the final
// file's folder (created exclusively, never through a link), are flushed to disk and then renamed
// over the final path, so a reader sees the old file or the new one, never a part of either.
// Every file the program and the plug-in write goes through here.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace geolume::io {

// A write that failed: what() is one line naming the path and the system's reason.
struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Produces a file's contents. A stream left failed or an exception abandons the write (the
// exception passes on to the caller unchanged).
using WriteFill = std::function<void(std::ostream&)>;

// Random bits for temporary names. Callers always use randomNameBits; tests pass a fixed
// sequence to plant files at the names a write will try.
using NameBits = uint64_t (*)();
uint64_t randomNameBits();

// The temporary name made from bits: ".geolume-" + 13 base-32 digits + ".tmp" (26 bytes, so it
// fits beside a final name of any legal length).
std::string temporaryName(uint64_t bits);

// Creates a new entry under a fresh temporary name in folder and returns its path. create(path)
// makes the entry exclusively (never through an existing name) and returns 0 or an errno; a name
// already taken is drawn again, up to 16 times. Other errors throw writeError(errorPath, errno).
std::string createUnderTemporaryName(const std::string& folder,
                                     const std::function<int(const std::string&)>& create,
                                     NameBits bits, const std::string& errorPath);

// The file a write to path lands on: path with its last component's symbolic links followed
// (relative links from the link's folder, at most 40 links). A missing file or a link to one
// gives that missing path. Throws WriteError for a loop of links.
std::string resolveLinks(const std::string& path);

// Makes the renames already done in folder durable (fsync of the folder). A folder that cannot be
// opened or synced (some file systems refuse) leaves it to the kernel: the files are in place.
void syncFolder(const std::string& folder);

// The "cannot write '<path>': <reason>" error of every failed write.
WriteError writeError(const std::string& path, int err);
WriteError writeError(const std::string& path, const std::string& reason);

// When a pending file's bytes are flushed to disk (fsync): before its constructor returns, or
// at sync(), which a background writer calls off the thread that made the file.
enum class SyncTiming { kNow, kLater };

// What a write does with a symbolic link at its final name. kFollow writes the file the link
// points at (a scene saved onto a link the user made: following it is the point); kReplace puts
// the new file in place of the link itself, so a link planted among the files a program names
// itself (an export's folder) cannot send the data elsewhere.
enum class FinalLink { kFollow, kReplace };

// A file written in full beside its final path and not yet visible under it. Construction
// resolves links (kFollow), creates the temporary (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0666 less
// the umask, or the replaced file's permission bits), runs fill and flushes it to the kernel; with
// kNow it also fsyncs and closes it, with kLater sync() does; commit() renames it over the final
// file, never before its bytes are on disk. Only regular files are replaced: a folder, device or
// pipe at the final path is an error. Destroying an uncommitted one removes its temporary. The
// temporary is in the host's list of temporaries (host/temporary_list.h) from before it exists
// until it is renamed or removed, so a signal ending the program removes it. Throws WriteError (or
// what fill throws) with nothing left behind.
class PendingFile {
 public:
  PendingFile(const std::string& path, const WriteFill& fill, NameBits bits = randomNameBits,
              SyncTiming timing = SyncTiming::kNow, FinalLink link = FinalLink::kFollow);
  ~PendingFile();
  PendingFile(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  PendingFile& operator=(PendingFile&&) = delete;

  // Flushes the temporary to disk and closes it, once. Throws WriteError (the temporary is then
  // removed).
  void sync();
  // Renames the temporary over the final file (after sync() when that has not run) and, unless
  // told not to, syncs the folder. Throws WriteError.
  void commit(bool syncItsFolder = true);

  const std::string& path() const { return path_; }            // as the caller named it
  const std::string& target() const { return target_; }        // links resolved
  const std::string& temporary() const { return temporary_; }  // empty once committed

 private:
  void dropTemporary() noexcept;  // removes and unlists an uncommitted temporary

  std::string path_, target_, temporary_;
  int listed_;   // the temporary's place in the host's list of temporaries
  int fd_ = -1;  // the temporary, open until sync()
};

// The folder a path's file lies in: "." for a bare name, "/" for a file in the root.
std::string folderOf(const std::string& path);

// Creates path, which must not exist (a link there counts), and writes it in full: for the files
// of a fresh folder the caller made under a temporary name. Throws like PendingFile; a failed
// file is removed.
void writeNewFile(const std::string& path, const WriteFill& fill);

// Writes path whole or not at all (see PendingFile).
void writeFileAtomic(const std::string& path, const WriteFill& fill, NameBits bits = randomNameBits,
                     FinalLink link = FinalLink::kFollow);
void writeFileAtomic(const std::string& path, std::string_view bytes,
                     FinalLink link = FinalLink::kFollow);

}  // namespace geolume::io
