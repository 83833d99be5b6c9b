// The terrain material's parameter table: one row per parameter, in id order (ids are what saved
// scenes store: never renumber). The block descriptor, the two rollouts' group boxes, what a
// change does to the map's caches and the map's reading of its settings come from these rows.
#pragma once

#include <cstdint>
#include <iterator>

#include "common/param_table.h"
#include "resources/material_strings.h"

namespace map_param {

// Parameter ids.
enum : ParamId {
  kTerrainNode = 0,
  kOutput = 1,
  kGrassColor = 2,
  kGrassMap = 3,
  kGrassTile = 4,
  kRockColor = 5,
  kRockMap = 6,
  kRockTile = 7,
  kSandColor = 8,
  kSandMap = 9,
  kSandTile = 10,
  kSnowColor = 11,
  kSnowMap = 12,
  kSnowTile = 13,
  kRiverbedColor = 14,
  kRiverbedMap = 15,
  kRiverbedTile = 16,
  kTerrainHandle = 17,
  kRockStart = 18,
  kRockEnd = 19,
  kSandAmount = 20,
  kSnowLine = 21,
  kSnowFeather = 22,
  kSnowSlope = 23,
  kWetDarken = 24,
  kNoiseBreak = 25,
  kFlowAmount = 26,
  kCavityDarken = 27,
  kEdgeLighten = 28,
  kStrataBands = 29,
  kStrataContrast = 30,
  kDetailColor = 31,
  kTriplanar = 32,
  kMapRev = 33,
  kHeightBlend = 34,
  kVpRes = 35,
  kP1Color = 36,  // painted layer i (1..8): colour kP1Color + 3(i-1), map + 1, tile + 2
};

// The look of material layer k (0 grass .. 4 riverbed) and painted layer i (0..7): colour, map
// and tile ids.
constexpr ParamId layerColorId(int k) {
  return ParamId(kGrassColor + 3 * k);
}
constexpr ParamId layerMapId(int k) {
  return ParamId(kGrassColor + 3 * k + 1);
}
constexpr ParamId layerTileId(int k) {
  return ParamId(kGrassColor + 3 * k + 2);
}
constexpr ParamId paintColorId(int i) {
  return ParamId(kP1Color + 3 * i);
}
constexpr ParamId paintMapId(int i) {
  return ParamId(kP1Color + 3 * i + 1);
}
constexpr ParamId paintTileId(int i) {
  return ParamId(kP1Color + 3 * i + 2);
}

// What a change of the parameter does to the map: the settings are read again and the viewport
// texture redrawn in full (shading), the same plus the stored handle of the linked terrain
// follows the node (link), or the settings are read again and the texture refreshed for the
// terrain's new results without a full redraw (refresh, the terrain's mapRev bump).
enum class MapEffect : uint8_t { kShading, kLink, kRefresh };

// How listings name each effect.
constexpr const char* effectText(MapEffect e) {
  switch (e) {
    case MapEffect::kShading:
      return "shading (viewport texture redrawn)";
    case MapEffect::kLink:
      return "shading and the linked terrain";
    case MapEffect::kRefresh:
      return "viewport texture refreshed";
  }
  return "";
}

enum MapRollout : int { kMaterialRollout, kPaintedRollout, kRolloutCount };
static_assert(kRolloutCount == res::kMaterialRolloutCount);

// Group boxes in dialog order (rows of a group appear in id order inside it).
enum MapGroup : int {
  kSourceGroup,
  kRulesGroup,
  kGrassGroup,  // material layer k: kGrassGroup + k
  kRockGroup,
  kSandGroup,
  kSnowGroup,
  kRiverbedGroup,
  kPaint1Group,  // painted layer i (0..7): kPaint1Group + i
};

inline constexpr ParamGroupRow kGroups[] = {
    {res::kGroupSource, kMaterialRollout},   {res::kGroupRules, kMaterialRollout},
    {res::kGroupGrass, kMaterialRollout},    {res::kGroupRock, kMaterialRollout},
    {res::kGroupSand, kMaterialRollout},     {res::kGroupSnow, kMaterialRollout},
    {res::kGroupRiverbed, kMaterialRollout}, {res::kGroupPaint[0], kPaintedRollout},
    {res::kGroupPaint[1], kPaintedRollout},  {res::kGroupPaint[2], kPaintedRollout},
    {res::kGroupPaint[3], kPaintedRollout},  {res::kGroupPaint[4], kPaintedRollout},
    {res::kGroupPaint[5], kPaintedRollout},  {res::kGroupPaint[6], kPaintedRollout},
    {res::kGroupPaint[7], kPaintedRollout},
};

// An integer the scripts and the plug-in keep, with no control.
constexpr ParamRow<MapEffect> hiddenInt(ParamId id, const char* name, MapEffect effect) {
  return {id,
          name,
          ParamType::kInt,
          ControlKind::kNone,
          SpinnerKind::kInt,
          0.0f,
          -2147483648.0f,
          2147483520.0f,
          0.0f,
          Color{},
          "",
          -1,
          -1,
          effect,
          {}};
}

// clang-format off
namespace rows {
using namespace param_rows;
constexpr MapEffect S = MapEffect::kShading;
constexpr int M = kMaterialRollout, P = kPaintedRollout;

// Colour, map and tile rows of one layer look.
constexpr ParamRow<MapEffect> swatch(ParamId id, const char* name, Color def, int rollout, int group) {
  return color(id, name, "Colour:", def, rollout, group, S);
}
constexpr ParamRow<MapEffect> mapSlot(ParamId id, const char* name, int rollout, int group) {
  return reference(id, name, "Map:", ParamType::kTexmap, rollout, group, S);
}
constexpr ParamRow<MapEffect> tile(ParamId id, const char* name, int rollout, int group) {
  return world(id, name, "Tile size:", 200.0f, 0.01f, 1000000.0f, 0.5f, rollout, group, S);
}
}  // namespace rows

inline constexpr ParamRow<MapEffect> kParams[] = {
    rows::reference(kTerrainNode, "terrainNode", "Terrain:", ParamType::kNode, rows::M, kSourceGroup, MapEffect::kLink),
    rows::dropDown(kOutput, "output", "Output:", 0, res::kOutputNames, rows::M, kSourceGroup, rows::S),
    rows::swatch(kGrassColor, "grassColor", {0.2f, 0.27f, 0.1f}, rows::M, kGrassGroup),
    rows::mapSlot(kGrassMap, "grassMap", rows::M, kGrassGroup),
    rows::tile(kGrassTile, "grassTile", rows::M, kGrassGroup),
    rows::swatch(kRockColor, "rockColor", {0.34f, 0.31f, 0.28f}, rows::M, kRockGroup),
    rows::mapSlot(kRockMap, "rockMap", rows::M, kRockGroup),
    rows::tile(kRockTile, "rockTile", rows::M, kRockGroup),
    rows::swatch(kSandColor, "sandColor", {0.55f, 0.47f, 0.36f}, rows::M, kSandGroup),
    rows::mapSlot(kSandMap, "sandMap", rows::M, kSandGroup),
    rows::tile(kSandTile, "sandTile", rows::M, kSandGroup),
    rows::swatch(kSnowColor, "snowColor", {0.9f, 0.92f, 0.95f}, rows::M, kSnowGroup),
    rows::mapSlot(kSnowMap, "snowMap", rows::M, kSnowGroup),
    rows::tile(kSnowTile, "snowTile", rows::M, kSnowGroup),
    rows::swatch(kRiverbedColor, "riverbedColor", {0.18f, 0.2f, 0.17f}, rows::M, kRiverbedGroup),
    rows::mapSlot(kRiverbedMap, "riverbedMap", rows::M, kRiverbedGroup),
    rows::tile(kRiverbedTile, "riverbedTile", rows::M, kRiverbedGroup),
    hiddenInt(kTerrainHandle, "terrainHandle", rows::S),
    rows::real(kRockStart, "rockStart", "Rock from slope (deg):", 30.0f, 0.0f, 90.0f, 0.5f, rows::M, kRulesGroup, rows::S),
    rows::real(kRockEnd, "rockEnd", "Full rock at (deg):", 42.0f, 0.0f, 90.0f, 0.5f, rows::M, kRulesGroup, rows::S),
    rows::real(kSandAmount, "sandAmount", "Sand on deposits:", 1.0f, 0.0f, 5.0f, 0.01f, rows::M, kRulesGroup, rows::S),
    rows::real(kSnowLine, "snowLine", "Snow line (0-1):", 0.72f, 0.0f, 1.01f, 0.01f, rows::M, kRulesGroup, rows::S),
    rows::real(kSnowFeather, "snowFeather", "Snow feather:", 0.06f, 0.001f, 1.0f, 0.005f, rows::M, kRulesGroup, rows::S),
    rows::real(kSnowSlope, "snowSlope", "Snow slides off at (deg):", 50.0f, 0.0f, 90.0f, 0.5f, rows::M, kRulesGroup, rows::S),
    rows::real(kWetDarken, "wetDarken", "Wet darkening:", 0.35f, 0.0f, 1.0f, 0.01f, rows::M, kRulesGroup, rows::S),
    rows::real(kNoiseBreak, "noiseBreak", "Break up edges:", 0.5f, 0.0f, 1.0f, 0.01f, rows::M, kRulesGroup, rows::S),
    rows::real(kFlowAmount, "flowAmount", "Sediment in channels:", 1.0f, 0.0f, 3.0f, 0.01f, rows::M, kRulesGroup, rows::S),
    rows::real(kCavityDarken, "cavityDarken", "Crevice darkening:", 0.5f, 0.0f, 1.0f, 0.01f, rows::M, kRulesGroup, rows::S),
    rows::real(kEdgeLighten, "edgeLighten", "Edge highlights:", 0.3f, 0.0f, 1.0f, 0.01f, rows::M, kRulesGroup, rows::S),
    rows::integer(kStrataBands, "strataBands", "Strata colour bands:", 40, 0, 400, 1.0f, rows::M, kRulesGroup, rows::S),
    rows::real(kStrataContrast, "strataContrast", "Strata contrast:", 0.35f, 0.0f, 1.0f, 0.01f, rows::M, kRulesGroup, rows::S),
    rows::real(kDetailColor, "detailColor", "Close-up colour detail:", 0.5f, 0.0f, 2.0f, 0.01f, rows::M, kRulesGroup, rows::S),
    rows::checkBox(kTriplanar, "triplanar", "Triplanar maps on cliffs", true, rows::M, kRulesGroup, rows::S),
    hiddenInt(kMapRev, "mapRev", MapEffect::kRefresh),
    rows::real(kHeightBlend, "heightBlend", "Height blend:", 0.5f, 0.0f, 1.0f, 0.01f, rows::M, kRulesGroup, rows::S),
    rows::dropDown(kVpRes, "vpRes", "Viewport texture:", 1, res::kViewportSizeNames, rows::M, kSourceGroup, rows::S),
    rows::swatch(kP1Color, "p1Color", {0.34f, 0.31f, 0.28f}, rows::P, kPaint1Group + 0),
    rows::mapSlot(kP1Color + 1, "p1Map", rows::P, kPaint1Group + 0),
    rows::tile(kP1Color + 2, "p1Tile", rows::P, kPaint1Group + 0),
    rows::swatch(kP1Color + 3, "p2Color", {0.2f, 0.27f, 0.1f}, rows::P, kPaint1Group + 1),
    rows::mapSlot(kP1Color + 4, "p2Map", rows::P, kPaint1Group + 1),
    rows::tile(kP1Color + 5, "p2Tile", rows::P, kPaint1Group + 1),
    rows::swatch(kP1Color + 6, "p3Color", {0.55f, 0.47f, 0.36f}, rows::P, kPaint1Group + 2),
    rows::mapSlot(kP1Color + 7, "p3Map", rows::P, kPaint1Group + 2),
    rows::tile(kP1Color + 8, "p3Tile", rows::P, kPaint1Group + 2),
    rows::swatch(kP1Color + 9, "p4Color", {0.9f, 0.92f, 0.95f}, rows::P, kPaint1Group + 3),
    rows::mapSlot(kP1Color + 10, "p4Map", rows::P, kPaint1Group + 3),
    rows::tile(kP1Color + 11, "p4Tile", rows::P, kPaint1Group + 3),
    rows::swatch(kP1Color + 12, "p5Color", {0.42f, 0.3f, 0.22f}, rows::P, kPaint1Group + 4),
    rows::mapSlot(kP1Color + 13, "p5Map", rows::P, kPaint1Group + 4),
    rows::tile(kP1Color + 14, "p5Tile", rows::P, kPaint1Group + 4),
    rows::swatch(kP1Color + 15, "p6Color", {0.3f, 0.34f, 0.22f}, rows::P, kPaint1Group + 5),
    rows::mapSlot(kP1Color + 16, "p6Map", rows::P, kPaint1Group + 5),
    rows::tile(kP1Color + 17, "p6Tile", rows::P, kPaint1Group + 5),
    rows::swatch(kP1Color + 18, "p7Color", {0.62f, 0.58f, 0.5f}, rows::P, kPaint1Group + 6),
    rows::mapSlot(kP1Color + 19, "p7Map", rows::P, kPaint1Group + 6),
    rows::tile(kP1Color + 20, "p7Tile", rows::P, kPaint1Group + 6),
    rows::swatch(kP1Color + 21, "p8Color", {0.25f, 0.25f, 0.27f}, rows::P, kPaint1Group + 7),
    rows::mapSlot(kP1Color + 22, "p8Map", rows::P, kPaint1Group + 7),
    rows::tile(kP1Color + 23, "p8Tile", rows::P, kPaint1Group + 7),
};
// clang-format on

inline constexpr int kCount = int(std::size(kParams));
static_assert(kCount == 60);
static_assert(rowsWellFormed(kParams, kGroups));
static_assert(paintTileId(7) == kCount - 1);

// The map's sub-map slots: slot s holds the map parameter below.
constexpr int kSlotCount = 13;
constexpr ParamId slotParam(int slot) {
  return slot < 5 ? layerMapId(slot) : paintMapId(slot - 5);
}

}  // namespace map_param
