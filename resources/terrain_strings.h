// The terrain's string table: internal parameter names (also the local names), control labels,
// rollout and group box titles and drop-down entries. Per-parameter tables are indexed by
// parameter id; everything is compiled into the plug-in as constant data.
#pragma once

namespace res {

inline constexpr int kTerrainParamCount = 73;

inline constexpr const char* kTerrainParamNames[kTerrainParamCount] = {
    "size",         "resolution",    "height",         "featureSize",
    "seed",         "octaves",       "ridge",          "warp",
    "offsetX",      "offsetY",       "erosionIters",   "rain",
    "capacity",     "erodeRate",     "depositRate",    "evaporation",
    "thermalIters", "talus",         "riverNode",      "riverWidth",
    "riverDepth",   "snowLine",      "useGPU",         "type",
    "heightCurve",  "terraces",      "terraceSharp",   "plateau",
    "island",       "strata",        "strataHardness", "renderDetail",
    "renderCell",   "detailAmount",  "detailErosion",  "cap",
    "capDepth",     "brushMode",     "brushRadius",    "brushStrength",
    "brushLayer",   "smoothIters",   "droplets",       "dropRadius",
    "dropErode",    "dropDeposit",   "dropInertia",    "dropCapacity",
    "terraceTilt",  "terraceDir",    "terraceNoise",   "adaptive",
    "adaptiveGrid", "closeupHeight", "closeupSize",    "detailStyle",
    "detailSeed",   "dispMap",       "dispAmount",     "dispTile",
    "paintRes",     "brushHardness", "brushNoise",     "exportRes",
    "exportColor",  "exportNormal",  "exportAO",       "exportHeight",
    "exportRough",  "exportLayers",  "exportMasks",    "exportApply",
    "aoReach",
};

// The static text left of a spinner, drop-down, pick or map button, or a check box's own text.
inline constexpr const char* kTerrainParamLabels[kTerrainParamCount] = {
    "Size:",
    "Viewport grid:",
    "Height:",
    "Feature size:",
    "Seed:",
    "Detail (octaves):",
    "Ridges (0-1):",
    "Domain warp:",
    "Offset X:",
    "Offset Y:",
    "Iterations:",
    "Rain:",
    "Sediment capacity:",
    "Erosion rate:",
    "Deposition rate:",
    "Evaporation:",
    "Thermal iterations:",
    "Talus angle (deg):",
    "River spline:",
    "River width:",
    "River depth:",
    "Snow line (0-1):",
    "Use GPU (CUDA)",
    "Landform:",
    "Height curve:",
    "Terraces:",
    "Terrace sharpness:",
    "Plateau (cut peaks):",
    "Edge falloff (island):",
    "Rock strata layers:",
    "Strata hardness:",
    "Render at real-world resolution",
    "Render cell size:",
    "Fine detail amount:",
    "Fine settling steps:",
    "Cap (closed solid)",
    "Base thickness:",
    "Brush:",
    "Radius:",
    "Strength:",
    "Paint layer:",
    "Final smoothing:",
    "Droplets (thousands):",
    "Droplet radius:",
    "Droplet erosion:",
    "Droplet deposition:",
    "Droplet inertia:",
    "Droplet capacity:",
    "Strata tilt (deg):",
    "Strata direction:",
    "Strata unevenness:",
    "Dense near the camera",
    "Camera mesh grid:",
    "Detail height:",
    "Detail size:",
    "Detail style:",
    "Detail seed:",
    "Displace map:",
    "Map height:",
    "Map tile size:",
    "Paint detail:",
    "Hardness:",
    "Edge noise:",
    "Texture size:",
    "Colour (diffuse)",
    "Normal map",
    "Ambient occlusion",
    "Height (16-bit)",
    "Roughness",
    "Layer masks (material + painted)",
    "Terrain masks (slope, flow, cavity...)",
    "Apply the baked material",
    "AO reach (of size):",
};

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
