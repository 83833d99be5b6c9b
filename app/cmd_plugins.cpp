// geolume plugins [--module PATH]: loads the plug-in module (by default the one beside geolume)
// and lists its classes in LibClassDesc order, one tab-separated line each: index, name, class
// id, super class, category.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "app/cli_common.h"
#include "app/plugin_loader.h"
#include "host/class_directory.h"

namespace geolume {

namespace {

// Bound to --module by reference in setupPlugins, so parsing fills it before runPlugins reads it;
// empty means the default path.
std::string gModulePath;

// An id without a case gives "other"; the listing prints the hex id beside the name, so such
// classes can still be told apart.
const char* superClassName(SClass_ID sc) {
  switch (sc) {
    case kGeomObjectClassId:
      return "geometry";
    case kShapeClassId:
      return "shape";
    case kMaterialClassId:
      return "material";
    case kTexmapClassId:
      return "texture map";
    default:
      return "other";
  }
}

// The global options are left unread here, so the table goes to stdout even under --quiet.
int runPlugins(const GlobalOptions&) {
  std::string path = gModulePath.empty() ? defaultModulePath() : gModulePath;
  loadPluginModule(path);
  const PluginModule* module = nullptr;
  // The match is on the exact path string, so this must be the same string that was given to
  // loadPluginModule; no match leaves module null and ends in the CommandError below.
  for (const PluginModule& m : theClassDirectory().modules())
    if (m.path == path) module = &m;
  if (!module) throw CommandError("plug-in module did not load: " + path);
  std::printf("module\t%s\n", path.c_str());
  std::printf("description\t%s\n", toUtf8(module->description).c_str());
  std::printf("version\t0x%08lx\n", module->version);
  std::printf("classes\t%zu\n", module->classes.size());
  std::printf("index\tname\tclass id\tsuper class\tcategory\n");
  for (size_t i = 0; i < module->classes.size(); ++i) {
    ClassDesc2* cd = module->classes[i];
    Class_ID id = cd->ClassID();
    std::printf("%zu\t%s\t(0x%08x, 0x%08x)\t%s (0x%x)\t%s\n", i, cd->ClassName(), id.PartA(),
                id.PartB(), superClassName(cd->SuperClassID()), cd->SuperClassID(), cd->Category());
  }
  std::fflush(stdout);
  // Unloading comes last because the rows above read names and categories through the module's
  // class descriptors.
  theClassDirectory().unloadAll();
  return kExitOk;
}

CommandRun setupPlugins(CLI::App& command) {
  command.add_option("--module", gModulePath,
                     "Plug-in module to load (default: OrvashelGeolume.dlo beside geolume)");
  command.footer("Example: geolume plugins --module build/OrvashelGeolume.dlo");
  // Only the function's address is returned: the option has no parsed value yet during setup.
  return &runPlugins;
}

const CommandRegistrar kRegistrar{"plugins", "Load the plug-in module and list its classes",
                                  &setupPlugins};

}  // namespace

}  // namespace geolume
