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

void writeFloats(std::ostream& out, const std::vector<float>& v) {
  if constexpr (std::endian::native == std::endian::little) {
    out.write(reinterpret_cast<const char*>(v.data()),
              static_cast<std::streamsize>(v.size() * sizeof(float)));
  } else {
    for (float f : v) {
      const uint32_t w = std::bit_cast<uint32_t>(f);
      const char le[4] = {char(w), char(w >> 8), char(w >> 16), char(w >> 24)};
      out.write(le, 4);
    }
  }
}

std::string summaryJson(const SolveSettings& s, const SolveResult& r, int threads) {
  char key[32];
  std::snprintf(key, sizeof key, "0x%016llx", static_cast<unsigned long long>(solveKey(s)));
  nlohmann::ordered_json j;
  j["resolution"] = r.resolution;
  j["device"] = std::string(r.device, strnlen(r.device, sizeof r.device));
  j["onGpu"] = r.onGpu;
  j["solveMs"] = r.solveMs;
  j["solveKey"] = key;
  j["size"] = s.size;
  j["threads"] = threads;
  return j.dump(2) + "\n";
}

}  // namespace

void writeSolveDump(const std::string& dir, const SolveSettings& settings,
                    const SolveResult& result, int threads) {
  const size_t cells = static_cast<size_t>(result.resolution) * result.resolution;
  const std::vector<float>* fields[] = {&result.height, &result.waterSum, &result.heightChange,
                                        &result.riverMask, &result.dropFlow};
  if (result.resolution <= 0) throw CommandError("the solve produced no grid");
  for (const auto* f : fields)
    if (f->size() != cells) throw CommandError("the solve result is incomplete");
  if (dir.empty()) throw InputError("--dump needs a folder name");
  static_assert(std::size(kDumpFields) == std::size(fields));

  std::vector<io::FolderFile> files;
  for (size_t i = 0; i < std::size(kDumpFields); ++i)
    files.push_back({kDumpFields[i], [&, i](std::ostream& out) { writeFloats(out, *fields[i]); }});
  const std::string json = summaryJson(settings, result, threads);
  files.push_back({kDumpSummary, [&](std::ostream& out) { out << json; }});
  try {
    io::writeFolderAtomic(dir, files);
  } catch (const io::WriteError& e) {
    throw InputError(e.what());
  }
}

}  // namespace geolume
