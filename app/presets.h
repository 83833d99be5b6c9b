// geolume --preset NAME: named settings files (presets/NAME.json, plain {"terrain": {...},
// "material": {...}} objects) read by the --settings reader before any settings file and the
// --set options. The name is outside input that picks a file, so it is limited to lower-case
// letters, digits and '-' and can never leave the presets folder.
#pragma once

#include <string>
#include <vector>

namespace geolume {

// The presets folder: presets/ beside the program (the build tree), else
// ../share/orvashel-geolume/presets of an installed program.
std::string presetFolder();

// The preset names there, sorted (for messages and listings).
std::vector<std::string> presetNames();

// The file of preset name. Throws InputError for a name outside [a-z0-9-] (1..64 characters) or
// one with no file.
std::string presetPath(const std::string& name);

}  // namespace geolume
