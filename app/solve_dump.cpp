// Dump folder writer: the five fields and result.json go through io's folder write, so a new
// folder appears complete in one rename and an existing one has its dump files replaced with
// result.json last.
#include "app/solve_dump.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/cli_common.h"
#include "io/atomic_folder.h"

namespace geolume {

namespace {

void writeFloats(std::ostream& out, const float* v, size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    out.write(reinterpret_cast<const char*>(v),
              static_cast<std::streamsize>(count * sizeof(float)));
  } else {
    for (size_t i = 0; i < count; ++i) {
      const float f = v[i];
      const uint32_t w = std::bit_cast<uint32_t>(f);
      const char le[4] = {char(w), char(w >> 8), char(w >> 16), char(w >> 24)};
      out.write(le, 4);
    }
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

}  // namespace

void writeSolveDump(const std::string& dir, const TerrainSolveFields& result, int threads) {
  const size_t cells = static_cast<size_t>(result.resolution) * result.resolution;
  const float* fields[] = {result.height, result.waterSum, result.heightChange, result.riverMask,
                           result.dropFlow};
  if (result.resolution <= 0) throw CommandError("the solve produced no grid");
  for (const float* f : fields)
    if (!f) throw CommandError("the solve result is incomplete");
  if (dir.empty()) throw InputError("--dump needs a folder name");
  static_assert(std::size(kDumpFields) == std::size(fields));

  std::vector<io::FolderFile> files;
  for (size_t i = 0; i < std::size(kDumpFields); ++i)
    files.push_back(
        {kDumpFields[i], [&, i](std::ostream& out) { writeFloats(out, fields[i], cells); }});
  const std::string json = summaryJson(result, threads);
  files.push_back({kDumpSummary, [&](std::ostream& out) { out << json; }});
  try {
    io::writeFolderAtomic(dir, files);
  } catch (const io::WriteError& e) {
    throw InputError(e.what());
  }
}

}  // namespace geolume
