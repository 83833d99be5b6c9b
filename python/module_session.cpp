// Loading the plug-in for the Python module and keeping one terrain node per Terrain object.
#include "python/module_session.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "app/plugin_loader.h"
#include "host/class_directory.h"
#include "host/file_output.h"
#include "host/node.h"
#include "host/omp_team.h"
#include "host/scene.h"
#include "io/atomic_write.h"

namespace geolume::python {

namespace {

// The plug-in beside this extension (an installed add-on keeps them together), else in the
// folder above it (the build tree: build/python/ and build/).
std::string pluginPath() {
  Dl_info info{};
  std::filesystem::path dir = std::filesystem::current_path();
  if (dladdr(reinterpret_cast<void*>(&pluginPath), &info) && info.dli_fname)
    dir = std::filesystem::absolute(info.dli_fname).parent_path();
  std::error_code ec;
  for (const std::filesystem::path& p :
       {dir / "OrvashelGeolume.dlo", dir.parent_path() / "OrvashelGeolume.dlo"})
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  return (dir / "OrvashelGeolume.dlo").string();
}

}  // namespace

void ensurePlugin() {
  if (!theClassDirectory().modules().empty()) return;
  // Files the host writes for the plug-in (bitmap output) appear whole or not at all.
  setHostFileOutput(
      [](const std::string& path, const HostFileFill& fill) { io::writeFileAtomic(path, fill); });
  loadPluginModule(pluginPath());
  // The default team as the program takes it (the CPUs this process may use).
  host::fitOmpTeamToUsableCpus();
}

TerrainSession openTerrain(const std::vector<std::string>& sets) {
  ensurePlugin();
  GlobalOptions options;
  options.quiet = true;
  options.name = theScene().uniqueName("Terrain");
  options.nameGiven = true;
  TerrainSession s = openTerrainSession(options);
  try {
    applySetOptions(sets, s);
  } catch (...) {
    closeTerrain(s);
    throw;
  }
  return s;
}

bool inScene(const INode* node) {
  for (const INode* n : theScene().nodes())
    if (n == node) return true;
  return false;
}

void closeTerrain(const TerrainSession& s) {
  if (!inScene(s.node)) return;
  if (s.scatterNode && inScene(s.scatterNode)) theScene().DeleteNode(s.scatterNode);
  theScene().DeleteNode(s.node);
}

}  // namespace geolume::python
