// The scene a geolume command works on: the plug-in module loaded, the --scene file (if any)
// loaded, the terrain node named by --name (or by the settings file) found or made, the --set
// values applied to the parameter blocks by internal name, and the --river polyline made a spline
// node picked as the terrain's riverNode. After the command, --save writes the scene (temp file +
// rename).
#pragma once

#include <string>
#include <vector>

#include "app/cli_common.h"
#include "app/settings_file.h"

class INode;
class Object;
class IParamBlock2;
class Texmap;

namespace geolume {

// The terrain as a host knows it: its node, its object (the plug-in's terrain class) and the
// object's parameter block.
struct TerrainSession {
  INode* node = nullptr;
  Object* terrain = nullptr;
  IParamBlock2* params = nullptr;
  // The terrain material (OrvashelTerrainMap) and its block, for sessions that asked for it.
  Texmap* material = nullptr;
  IParamBlock2* materialParams = nullptr;
  std::string river;  // the river polyline applied (--river or the settings file's), or empty
  RecordedExport recordedExport;  // the settings file's export options, for export to replay
  // The scatter (OrvashelTerrainScatter) on the terrain and its block, for sessions that asked
  // for it.
  INode* scatterNode = nullptr;
  Object* scatter = nullptr;
  IParamBlock2* scatterParams = nullptr;
};

// Throws InputError for an unreadable scene, a scene without a terrain of that name, a bad
// --set or --river; CommandError when the module does not load or the terrain cannot be made.
// With withMaterial, or when a --set names a material parameter, the terrain's material is found
// in its node's material or made as the Tools rollout's "Make terrain material" script makes it,
// and the material.* sets go to it.
// With withScatter, the scene's scatter is found or made on the terrain (app/scatter_session.h)
// and the scatter.* sets go to it.
TerrainSession openTerrainSession(const GlobalOptions& options, bool withMaterial = false,
                                  bool withScatter = false);

// Applies --set assignments ("group.NAME=VALUE") in order to s's terrain, material and scatter
// blocks (material and scatter sets need them open). Throws InputError.
void applySetOptions(const std::vector<std::string>& sets, TerrainSession& s);

// Saves the scene when --save was given (InputError when it cannot be written), then empties
// the scene and unloads the module.
void closeTerrainSession(const GlobalOptions& options);

// Empties the scene and unloads the module when it goes, whatever way the command ends, so no
// object outlives the code of its class.
struct SessionGuard {
  SessionGuard() = default;
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;
  ~SessionGuard();
};

// Writes the current scene to path whole or not at all (a temporary beside it, renamed over it; a
// link at path keeps pointing at the updated file). False with error naming the path and reason.
bool saveSceneFile(const std::string& path, std::string* error);

// Sets one parameter of block by internal name from its command-line text. Types: floats and
// integers must parse whole, drop-downs also take an entry's text (any case) or, for lists of
// sizes, the size; booleans are true/false/on/off/1/0, colours r,g,b in 0..1; a map parameter
// (*Map) a new bitmap texture map reading the PNG file named, or none for an empty value; nodes
// are refused (they have their own options). key names the parameter in messages. Throws
// InputError (an unreadable or non-PNG file included).
void setParameterFromText(IParamBlock2& block, const std::string& name, const std::string& value,
                          const std::string& key);

}  // namespace geolume
