// Identities of the plug-in's classes: class ids, class names (also the script class names) and
// the category they are listed under. Scenes store these ids; changing one orphans saved scenes.
#pragma once

#include "host/class_id.h"

constexpr Class_ID kTerrainClassId{0x7e41d2a9, 0x3c58b06f};
constexpr Class_ID kTerrainMapClassId{0x7e41d2aa, 0x51c3e0d7};
constexpr Class_ID kScatterClassId{0x7e41d2ab, 0x0a96f43b};

constexpr const char* kTerrainClassName = "OrvashelTerrain";
constexpr const char* kTerrainMapClassName = "OrvashelTerrainMap";
constexpr const char* kScatterClassName = "OrvashelTerrainScatter";

constexpr const char* kPluginCategory = "OrvashelFX";

// Another plug-in's renderer that reports its renders only through the host's render-active
// query, not through render notifications; close-up detail treats its renders as renders.
constexpr Class_ID kActiveShadeRendererClassId{0x4f1c8e29, 0x7a5c13b8};
