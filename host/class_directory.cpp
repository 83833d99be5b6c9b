// Loading plug-in modules: dlopen with RTLD_LOCAL (each module keeps its own symbols), look up
// the exports by name, check the version, initialise, then take in the descriptors.
#include "host/class_directory.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

#include "host/hold.h"
#include "host/module_file.h"
#include "host/scene.h"

ClassDirectory& theClassDirectory() {
  static auto* dir = new ClassDirectory;
  return *dir;
}

namespace {

template <typename Fn>
Fn lookup(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool ClassDirectory::loadModule(const std::string& path, std::string* error) {
  for (const PluginModule& m : modules_)
    if (m.path == path) return true;
  std::string why;
  if (!moduleFileLoadable(path, why))
    return fail(error, "cannot load plug-in " + path + ": " + why);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return fail(error, "cannot load plug-in " + path + ": " + (why ? why : "unknown error"));
  }
  // The same file under another path: already initialised, drop the extra handle.
  for (const PluginModule& m : modules_)
    if (m.handle == handle) {
      dlclose(handle);
      return true;
    }
  auto description = lookup<LibDescriptionFn>(handle, "LibDescription");
  auto numberClasses = lookup<LibNumberClassesFn>(handle, "LibNumberClasses");
  auto classDesc = lookup<LibClassDescFn>(handle, "LibClassDesc");
  auto version = lookup<LibVersionFn>(handle, "LibVersion");
  auto initialize = lookup<LibInitializeFn>(handle, "LibInitialize");
  auto shutdown = lookup<LibShutdownFn>(handle, "LibShutdown");
  if (!description || !numberClasses || !classDesc || !version || !initialize || !shutdown) {
    dlclose(handle);
    return fail(error, "not a plug-in module (missing exports): " + path);
  }
  if (version() != kHostSdkVersion) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "plug-in built for version 0x%08lx, host is 0x%08lx: ", version(),
                  kHostSdkVersion);
    dlclose(handle);
    return fail(error, text + path);
  }
  if (!initialize()) {
    dlclose(handle);
    return fail(error, "plug-in failed to initialise: " + path);
  }
  PluginModule m;
  m.path = path;
  m.handle = handle;
  const wchar_t* desc = description();
  m.description = desc ? desc : L"";
  m.version = version();
  int n = numberClasses();
  for (int i = 0; i < n; ++i)
    if (ClassDesc2* cd = classDesc(i)) {
      m.classes.push_back(cd);
      addClass(cd);
    }
  modules_.push_back(std::move(m));
  return true;
}

void ClassDirectory::unloadAll() {
  theScene().clear();
  theHold().clearHistory();
  while (!modules_.empty()) {
    PluginModule& m = modules_.back();
    for (ClassDesc2* cd : m.classes) removeClass(cd);
    if (auto shutdown = lookup<LibShutdownFn>(m.handle, "LibShutdown")) shutdown();
    dlclose(m.handle);
    modules_.pop_back();
  }
}

bool ClassDirectory::addClass(ClassDesc2* cd) {
  if (!cd || find(cd->SuperClassID(), cd->ClassID())) return false;
  classes_.push_back(cd);
  return true;
}

void ClassDirectory::removeClass(ClassDesc2* cd) {
  std::erase(classes_, cd);
}

ClassDesc2* ClassDirectory::find(SClass_ID superClass, const Class_ID& id) const {
  for (ClassDesc2* cd : classes_)
    if (cd->SuperClassID() == superClass && cd->ClassID() == id) return cd;
  return nullptr;
}

ClassDesc2* ClassDirectory::findByName(const std::string& internalName) const {
  for (ClassDesc2* cd : classes_)
    if (internalName == cd->InternalName()) return cd;
  return nullptr;
}

ReferenceTarget* ClassDirectory::create(SClass_ID superClass, const Class_ID& id,
                                        bool loading) const {
  ClassDesc2* cd = find(superClass, id);
  return cd ? cd->Create(loading) : nullptr;
}
