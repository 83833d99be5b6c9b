// Finding and loading the plug-in module for the geolume commands: by default the
// OrvashelGeolume.dlo found relative to the geolume program itself.
#pragma once

#include <string>

namespace geolume {

// The module beside the running geolume (a build folder, or a copy of the program with its
// module), else the installed one in ../lib/orvashel-geolume/ from the program's folder (the
// cmake --install layout); the first when neither is there.
std::string defaultModulePath();

// Loads the module into the host's class directory (a no-op when it is already loaded); throws
// InputError when path names no file and CommandError when the file does not load as a plug-in.
void loadPluginModule(const std::string& path);

// Loads the module beside the program unless a module is loaded already (by a host that found
// it elsewhere, as the Python module does beside itself).
void ensurePluginModule();

// UTF-8 form of a wide string from the module (its description).
std::string toUtf8(const std::wstring& text);

}  // namespace geolume
