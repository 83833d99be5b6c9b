// Presets are found relative to the program's own path (/proc/self/exe), as the module is.
#include "app/presets.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/cli_common.h"

namespace geolume {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxNameLength = 64;

bool isPresetName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

std::string presetFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  const fs::path dir = ec ? fs::current_path(ec) : exe.parent_path();
  for (const fs::path& candidate :
       {dir / "presets", dir.parent_path() / "share" / "orvashel-geolume" / "presets"})
    if (fs::is_directory(candidate, ec)) return candidate.string();
  return (dir / "presets").string();
}

std::vector<std::string> presetNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(presetFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    if (p.extension() == ".json" && isPresetName(p.stem().string()))
      names.push_back(p.stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string presetPath(const std::string& name) {
  if (!isPresetName(name))
    throw InputError("--preset '" + name +
                     "': a preset name is 1 to 64 lower-case letters, digits and '-'");
  const fs::path file = fs::path(presetFolder()) / (name + ".json");
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    std::string list;
    for (const std::string& n : presetNames()) list += (list.empty() ? "" : ", ") + n;
    throw InputError("--preset '" + name + "': no such preset (presets: " +
                     (list.empty() ? std::string("none found in ") + presetFolder() : list) + ")");
  }
  return file.string();
}

}  // namespace geolume
