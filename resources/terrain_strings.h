// The terrain's string table: rollout and group box titles, drop-down entries and the texts of the
// pick and map buttons; compiled into the plug-in as constant data. Parameter names and labels
// are in the rows of the parameter table (terrain/terrain_param_table.h).
#pragma once

namespace res {

inline constexpr int kTerrainRolloutCount = 6;
inline constexpr const char* kTerrainRolloutTitles[kTerrainRolloutCount] = {
    "Terrain",        "Erosion (GPU)",  "River / Preview", "Render detail / Cap",
    "Brush settings", "Texture export",
};

inline constexpr const char* kGroupTerrain = "Terrain";
inline constexpr const char* kGroupShape = "Shape";
inline constexpr const char* kGroupDroplets = "Droplet erosion (GPU)";
inline constexpr const char* kGroupHydraulic = "Hydraulic erosion (GPU)";
inline constexpr const char* kGroupThermal = "Thermal erosion (GPU)";
inline constexpr const char* kGroupStrata = "Strata";
inline constexpr const char* kGroupRiver = "River";
inline constexpr const char* kGroupPreview = "Preview colours";
inline constexpr const char* kGroupRenderDetail = "Render detail";
inline constexpr const char* kGroupCloseup = "Close-up detail";
inline constexpr const char* kGroupDisplacement = "Displacement map";
inline constexpr const char* kGroupCap = "Cap";
inline constexpr const char* kGroupBrush = "Brush";
inline constexpr const char* kGroupTextureExport = "Texture export";

// Shown by an empty pick-node or map button.
inline constexpr const char* kNoneText = "None";
// Prompt of the riverNode pick button.
inline constexpr const char* kRiverPickPrompt = "riverNode";

inline constexpr const char* kLandformNames[] = {
    "Alpine mountains", "Rolling hills", "Desert dunes", "Canyon / mesa", "Volcano", "Plains",
};
inline constexpr const char* kBrushModeNames[] = {
    "Raise", "Lower", "Smooth", "Flatten", "Paint layer", "Erase paint",
};
inline constexpr const char* kPaintLayerNames[] = {
    "1 Rock",          "2 Grass",         "3 Sand / sediment", "4 Snow",
    "5 Paint layer 5", "6 Paint layer 6", "7 Paint layer 7",   "8 Paint layer 8",
};
inline constexpr const char* kDetailStyleNames[] = {
    "Natural (by material layer)",
    "Rocky cells",
    "Layered shale",
    "Wind ripples",
    "Cracked ground",
    "Eroded streaks",
};
inline constexpr const char* kPaintResNames[] = {"1024 x 1024", "2048 x 2048", "4096 x 4096"};
inline constexpr const char* kExportResNames[] = {"1024", "2048", "4096", "8192", "16384"};

inline constexpr const char* kToolsRolloutTitle = "Orvashel Geolume - Tools";
inline constexpr const char* kAboutRolloutTitle = "Orvashel Geolume - About";

}  // namespace res
