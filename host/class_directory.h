// The class directory: every class the host can create, from plug-in modules loaded with dlopen
// and from classes registered directly. Objects are created by super class and class id, which
// is how a scene file brings its objects back.
#pragma once

#include <string>
#include <vector>

#include "host/api.h"
#include "host/class_desc.h"
#include "host/plugin_abi.h"

struct PluginModule {
  std::string path;
  void* handle = nullptr;
  std::wstring description;
  unsigned long version = 0;
  std::vector<ClassDesc2*> classes;  // in LibClassDesc order
};

class GEOLUME_HOST_API ClassDirectory {
 public:
  // Opens the module, resolves its exports, checks its version against kHostSdkVersion, calls
  // LibInitialize and lists its classes. On failure error says why and nothing stays loaded.
  // Loading a path already loaded succeeds without loading it again.
  bool loadModule(const std::string& path, std::string* error = nullptr);
  // Empties the scene and the undo history (their objects' code lives in the modules), then calls
  // each module's LibShutdown and closes it, newest first.
  void unloadAll();
  const std::vector<PluginModule>& modules() const { return modules_; }

  // A class not from a module (host classes, tests); a second class of the same identity is
  // refused.
  bool addClass(ClassDesc2* cd);
  void removeClass(ClassDesc2* cd);
  const std::vector<ClassDesc2*>& classes() const { return classes_; }
  ClassDesc2* find(SClass_ID superClass, const Class_ID& id) const;
  ClassDesc2* findByName(const std::string& internalName) const;
  // A new object of that class, or null when the class is unknown.
  ReferenceTarget* create(SClass_ID superClass, const Class_ID& id, bool loading = false) const;

 private:
  std::vector<PluginModule> modules_;
  std::vector<ClassDesc2*> classes_;
};

GEOLUME_HOST_API ClassDirectory& theClassDirectory();
