// Folder writes on top of the file helper: a staging folder with a random name beside the
// target (mkdir never follows a planted link; mode 0777 less the umask, as a plain mkdir), filled
// with files created exclusively and renamed to the target; into an existing folder, one
// PendingFile per file, committed in order.
#include "io/atomic_folder.h"

#include <sys/stat.h>

#include <cassert>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "host/temporary_list.h"

namespace geolume::io {

namespace fs = std::filesystem;

namespace {

// Runs its cleanup on the way out unless dismissed.
template <class F>
class OnFailure {
 public:
  explicit OnFailure(F f) : f_(f) {}
  ~OnFailure() {
    if (armed_) f_();
  }
  void dismiss() { armed_ = false; }

 private:
  F f_;
  bool armed_ = true;
};

// Creates the missing folders down to parent; returns the top-most one it made (empty when
// none), so a failure can remove exactly what this call added.
fs::path createParents(const fs::path& parent, const std::string& dir) {
  fs::path top;
  fs::path probe = parent;
  std::error_code ec;
  while (!probe.empty() && !fs::exists(fs::symlink_status(probe, ec))) {
    top = probe;
    probe = probe.parent_path();
  }
  if (!probe.empty() && !fs::is_directory(probe, ec)) throw writeError(dir, ENOTDIR);
  fs::create_directories(parent, ec);
  if (ec) {
    std::error_code ignored;
    if (!top.empty()) fs::remove_all(top, ignored);
    throw writeError(dir, ec.value());
  }
  return top;
}

void intoExistingFolder(const fs::path& target, const std::vector<FolderFile>& files,
                        NameBits bits) {
  std::vector<PendingFile> staged;
  staged.reserve(files.size());
  for (const FolderFile& f : files) staged.emplace_back((target / f.name).string(), f.fill, bits);
  for (PendingFile& p : staged) p.commit();
}

void asNewFolder(const fs::path& target, const std::string& dir,
                 const std::vector<FolderFile>& files, NameBits bits) {
  const fs::path parent = target.parent_path();
  const fs::path createdTop = createParents(parent, dir);
  std::error_code ec;
  OnFailure dropParents([&] {
    if (!createdTop.empty()) fs::remove_all(createdTop, ec);
  });

  // Listed with the host from before it exists, so a signal ending the program removes it and
  // the files staged in it.
  int listed = host::kUnlisted;
  const fs::path staging = createUnderTemporaryName(
      parent.string(),
      [&](const std::string& name) {
        listed = host::listTemporary(name.c_str(), true);
        if (::mkdir(name.c_str(), 0777) == 0) return 0;
        const int err = errno;
        host::unlistTemporary(listed);
        listed = host::kUnlisted;
        return err;
      },
      bits, dir);
  OnFailure unlist([&] { host::unlistTemporary(listed); });
  OnFailure dropStaging([&] { fs::remove_all(staging, ec); });

  // Created exclusively: nothing planted in the staging folder is followed or replaced.
  for (const FolderFile& f : files) writeNewFile((staging / f.name).string(), f.fill);
  if (::rename(staging.c_str(), target.c_str()) != 0) throw writeError(dir, errno);
  dropStaging.dismiss();
  host::unlistTemporary(listed);
  unlist.dismiss();
  dropParents.dismiss();
  syncFolder(parent.string());
}

}  // namespace

void writeFolderAtomic(const std::string& dir, const std::vector<FolderFile>& files,
                       NameBits bits) {
  for ([[maybe_unused]] const FolderFile& f : files)
    assert(!f.name.empty() && f.name.find('/') == std::string::npos && f.name != "." &&
           f.name != "..");
  if (dir.empty()) throw writeError(dir, ENOENT);
  // Absolute and normalised, so "." and "a/.." name the folder they point at.
  fs::path target = fs::absolute(dir).lexically_normal();
  if (target.filename().empty()) target = target.parent_path();
  if (target.filename().empty()) throw writeError(dir, "not a usable folder name");
  target = resolveLinks(target.string());

  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) throw writeError(dir, ENOTDIR);
    intoExistingFolder(target, files, bits);
  } else if (errno == ENOENT) {
    asNewFolder(target, dir, files, bits);
  } else {
    throw writeError(dir, errno);
  }
}

}  // namespace geolume::io
