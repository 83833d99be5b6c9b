// The terrain material's string table: rollout and group box titles, the drop-down entries, the
// sub-map slot names and the pick prompt; compiled into the plug-in as constant data. Parameter
// names and labels are in the rows of its parameter table (material/terrain_map_param_table.h).
#pragma once

namespace res {

inline constexpr int kMaterialRolloutCount = 2;
inline constexpr const char* kMaterialRolloutTitles[kMaterialRolloutCount] = {
    "Orvashel Terrain Material",
    "Painted layers",
};

inline constexpr const char* kGroupSource = "Source";
inline constexpr const char* kGroupRules = "Rules";
inline constexpr const char* kGroupGrass = "Grass";
inline constexpr const char* kGroupRock = "Rock";
inline constexpr const char* kGroupSand = "Sand";
inline constexpr const char* kGroupSnow = "Snow";
inline constexpr const char* kGroupRiverbed = "Riverbed";
inline constexpr const char* kGroupPaint[8] = {"Paint 1", "Paint 2", "Paint 3", "Paint 4",
                                               "Paint 5", "Paint 6", "Paint 7", "Paint 8"};

// The "Output:" entries (string ids 3700 to 3723, in value order).
inline constexpr int kOutputStringId = 3700;
inline constexpr const char* kOutputNames[] = {
    "Colour (all layers)", "Mask: grass",      "Mask: rock",      "Mask: sand",
    "Mask: snow",          "Mask: riverbed",   "Mask: slope",     "Mask: height",
    "Mask: wetness",       "Mask: deposition", "Mask: river",     "Mask: flow",
    "Mask: cavity",        "Mask: ridges",     "Mask: talus",     "Close-up detail height",
    "Mask: painted 1",     "Mask: painted 2",  "Mask: painted 3", "Mask: painted 4",
    "Mask: painted 5",     "Mask: painted 6",  "Mask: painted 7", "Mask: painted 8",
};
inline constexpr const char* kViewportSizeNames[] = {"512", "1024", "2048", "4096"};

// Sub-map slot names in slot order.
inline constexpr const char* kMaterialSlotNames[13] = {
    "Grass",   "Rock",    "Sand",    "Snow",    "Riverbed", "Paint 1", "Paint 2",
    "Paint 3", "Paint 4", "Paint 5", "Paint 6", "Paint 7",  "Paint 8",
};

// Prompt of the terrainNode pick button.
inline constexpr const char* kTerrainPickPrompt = "terrainNode";

}  // namespace res
