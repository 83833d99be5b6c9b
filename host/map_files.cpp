// Process-wide search folder and missing-file list; nothing is cached, so a file that appears
// later is found by the next read.
#include "host/map_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

std::string gSceneFolder;
std::vector<std::string> gMissing;

bool isFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::string resolveMapFile(const std::string& name) {
  const std::filesystem::path p(name);
  if (name.empty() || p.is_absolute()) return name;
  if (!gSceneFolder.empty()) {
    const std::filesystem::path beside = std::filesystem::path(gSceneFolder) / p;
    if (isFile(beside)) return beside.string();
  }
  return name;
}

void setSceneFolder(const std::string& folder) {
  gSceneFolder = folder;
}

const std::string& sceneFolder() {
  return gSceneFolder;
}

void reportMissingMapFile(const std::string& name) {
  if (std::find(gMissing.begin(), gMissing.end(), name) == gMissing.end()) gMissing.push_back(name);
}

const std::vector<std::string>& missingMapFiles() {
  return gMissing;
}

void clearMissingMapFiles() {
  gMissing.clear();
}
