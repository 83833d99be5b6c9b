// Dump folder writer: temp folder beside the target, every file written and closed with its
// errors checked, then one rename of the folder (or, into an existing folder, one rename per
// file with result.json last).
#include "app/solve_dump.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/cli_common.h"

namespace geolume {

namespace fs = std::filesystem;

namespace {

std::string reason(int err) {
  return std::strerror(err);
}

// Writes bytes to path; false with errno kept on any failure (open, short write, close).
bool writeFile(const fs::path& path, const void* data, size_t bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool wrote = bytes == 0 || std::fwrite(data, 1, bytes, f) == bytes;
  const int writeErr = errno;
  const bool closed = std::fclose(f) == 0;
  if (!wrote) errno = writeErr;
  return wrote && closed;
}

bool writeFloats(const fs::path& path, const float* v, size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    return writeFile(path, v, count * sizeof(float));
  } else {
    std::vector<uint32_t> le(count);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t w = std::bit_cast<uint32_t>(v[i]);
      le[i] = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    }
    return writeFile(path, le.data(), le.size() * sizeof(uint32_t));
  }
}

std::string summaryJson(const TerrainSolveFields& r, int threads) {
  char key[32];
  std::snprintf(key, sizeof key, "0x%016llx", static_cast<unsigned long long>(r.solveKey));
  nlohmann::ordered_json j;
  j["resolution"] = r.resolution;
  j["device"] = r.device;
  j["onGpu"] = r.onGpu;
  j["solveMs"] = r.solveMs;
  j["solveKey"] = key;
  j["size"] = r.size;
  j["threads"] = threads;
  return j.dump(2) + "\n";
}

// Creates the missing ancestors of dir's parent; returns the top-most folder it created
// (empty when none), so a failure can remove exactly what this call made.
fs::path createParents(const fs::path& parent, const std::string& dir) {
  fs::path top;
  fs::path probe = parent;
  while (!probe.empty() && !fs::exists(probe)) {
    top = probe;
    probe = probe.parent_path();
  }
  if (!probe.empty() && !fs::is_directory(probe))
    throw InputError("cannot write dump folder '" + dir + "': '" + probe.string() +
                     "' is not a folder");
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) {
    if (!top.empty()) fs::remove_all(top, ec);
    throw InputError("cannot create dump folder '" + dir + "': " + ec.message());
  }
  return top;
}

}  // namespace

void writeSolveDump(const std::string& dir, const TerrainSolveFields& result, int threads) {
  const size_t cells = static_cast<size_t>(result.resolution) * result.resolution;
  const float* fields[] = {result.height, result.waterSum, result.heightChange, result.riverMask,
                           result.dropFlow};
  if (result.resolution <= 0) throw CommandError("the solve produced no grid");
  for (const float* f : fields)
    if (!f) throw CommandError("the solve result is incomplete");

  if (dir.empty()) throw InputError("--dump needs a folder name");
  // Absolute and normalised, so "." and "a/.." name the folder they point at.
  fs::path target = fs::absolute(dir).lexically_normal();
  if (target.filename().empty()) target = target.parent_path();
  if (target.filename().empty())
    throw InputError("cannot write dump folder '" + dir + "': not a usable folder name");
  const bool exists = fs::exists(target);
  if (exists && !fs::is_directory(target))
    throw InputError("cannot write dump folder '" + dir + "': it exists and is not a folder");
  if (exists) {
    if (::access(target.c_str(), W_OK | X_OK) != 0)
      throw InputError("cannot write dump folder '" + dir + "': " + reason(errno));
    for (const char* name : kDumpFields)
      if (fs::is_directory(target / name))
        throw InputError("cannot write dump folder '" + dir + "': '" + name + "' is a folder");
    if (fs::is_directory(target / kDumpSummary))
      throw InputError("cannot write dump folder '" + dir + "': '" + kDumpSummary +
                       "' is a folder");
  }

  fs::path parent = target.parent_path();
  if (parent.empty()) parent = ".";
  const fs::path createdTop = exists ? fs::path() : createParents(parent, dir);
  std::error_code ec;
  auto fail = [&](const std::string& what) {
    if (!createdTop.empty()) fs::remove_all(createdTop, ec);
    throw InputError(what);
  };

  std::string pattern = parent.string();
  pattern += "/.";
  pattern += target.filename().string();
  pattern += ".tmp-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) fail("cannot write dump folder '" + dir + "': " + reason(errno));
  const fs::path tmp(buf.data());
  // mkdtemp makes the folder private; give it the permissions a plain mkdir would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(tmp.c_str(), 0777 & ~mask);

  auto failTmp = [&](const std::string& what) {
    fs::remove_all(tmp, ec);
    fail(what);
  };
  for (size_t i = 0; i < 5; ++i)
    if (!writeFloats(tmp / kDumpFields[i], fields[i], cells))
      failTmp("cannot write '" + (target / kDumpFields[i]).string() + "': " + reason(errno));
  const std::string json = summaryJson(result, threads);
  if (!writeFile(tmp / kDumpSummary, json.data(), json.size()))
    failTmp("cannot write '" + (target / kDumpSummary).string() + "': " + reason(errno));

  if (!exists) {
    if (std::rename(tmp.c_str(), target.c_str()) != 0)
      failTmp("cannot create dump folder '" + dir + "': " + reason(errno));
    return;
  }
  // Existing folder: replace the dump files one by one, result.json last, so a complete
  // result.json always describes complete fields.
  for (const char* name : kDumpFields)
    if (std::rename((tmp / name).c_str(), (target / name).c_str()) != 0)
      failTmp("cannot write '" + (target / name).string() + "': " + reason(errno));
  if (std::rename((tmp / kDumpSummary).c_str(), (target / kDumpSummary).c_str()) != 0)
    failTmp("cannot write '" + (target / kDumpSummary).string() + "': " + reason(errno));
  fs::remove_all(tmp, ec);
}

}  // namespace geolume
