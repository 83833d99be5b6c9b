// The plug-in's published interface for world builds: one terrain whose fine grid is cut into
// tiles, each built on its own from the shared coarse solve. The plug-in refines any square
// window of the fine grid, gives what a tile adds to the world-wide reduce, and makes a tile's
// texture set from the refined fields of a window around it; the program reads and writes the
// files. Found among the core interfaces by id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/function_publish.h"

class INode;
class Texmap;

constexpr Interface_ID kWorldTileId{0x5c2a7e94, 0x19d04b73};
constexpr const char* kWorldTileName = "OrvashelWorldTile";

// A square window of a world's fine grid of worldN samples a side: columns x0 .. x0 + side - 1,
// rows y0 .. y0 + side - 1 (row 0 at the minimum-Y edge).
struct WorldWindow {
  int worldN = 0;
  int x0 = 0, y0 = 0, side = 0;
};

// How far each step reads around a sample, in fine samples, for a world of worldN a side, and
// the coarse solve the world refines.
struct WorldReach {
  uint64_t coarseKey = 0;      // the coarse solve's key (without useGPU folded in)
  int coarseResolution = 0;    // its grid
  float size = 0.0f;           // the world's side, scene units
  bool deterministic = false;  // the coarse droplets are reproducible
  int refine = 0;              // the fine settling passes (2 per pass)
  int blur = 0;                // the mask blur radius r
  int cavity = 0;              // 2r
  int talus = 0;               // 3r + 1
  int occlusion = 0;           // the ambient occlusion's reach, rounded up
};

// Five fields of n x n (coarse) or side x side (a window) floats, index x + y·n, cell units.
struct WorldFieldArrays {
  int n = 0;
  const float* height = nullptr;
  const float* waterSum = nullptr;
  const float* heightChange = nullptr;
  const float* riverMask = nullptr;
  const float* dropFlow = nullptr;
};

struct WorldFields {
  std::vector<float> height, waterSum, heightChange, riverMask, dropFlow;
};

// What one tile adds to the reduce over the samples it owns.
struct WorldPartial {
  float lowest = 0.0f, highest = 0.0f;  // fine heights, cell units
  float waterMax = 0.0f, changeMax = 0.0f, flowMax = 0.0f;
  uint64_t cavityHigh = 0, cavityLow = 0;  // fixed-point sum of the cavity differences
};

// The reduce's world-wide values.
struct WorldTotals {
  float waterMax = 0.0f, changeMax = 0.0f, flowMax = 0.0f;
  double cavitySum = 0.0;                 // cell units
  float lowestZ = 0.0f, highestZ = 1.0f;  // fine heights, scene units
};

// The samples a tile owns inside a window: columns ownX0 .. ownX0 + ownSide - 1 and rows ownY0 ..
// ownY0 + ownSide - 1, window-local.
struct WorldOwned {
  int x0 = 0, y0 = 0, side = 0;
};

// A tile's texture set, ownSide x ownSide each, top row (+Y) first: colour and normal as blue,
// green, red bytes; the layer masks grass, rock, sand, snow, riverbed; the terrain masks slope,
// height, wetness, deposition, river, flow, cavity, ridges, talus; the surface heights in scene
// units with the close-up relief, and their range.
struct WorldTileImages {
  std::vector<uint8_t> colour, roughness, layers[5], masks[9], detail, normal, occlusion;
  std::vector<float> heights;
  float lowest = 0.0f, highest = 0.0f;
};

class WorldTileInterface : public FPInterface {
 public:
  using FPInterface::FPInterface;

  // Empty when the terrain on node (its parameters at time 0) and its material map can be built as
  // a world of worldN samples a side, else one line saying why not.
  virtual std::string refusal(INode* node, Texmap* map, int worldN) = 0;

  // The reach of each step for a world of worldN a side and the coarse solve's key, from the
  // parameters (nothing is solved); false when node holds no terrain.
  virtual bool reach(INode* node, int worldN, WorldReach& out) = 0;

  // The window of the fine grid refined from the coarse fields (the terrain's own coarse solve,
  // as stored by the world's coarse step): side x side arrays. False when node holds no terrain
  // or the window cannot be allocated.
  virtual bool refineWindow(INode* node, const WorldFieldArrays& coarse, const WorldWindow& window,
                            WorldFields& out) = 0;

  // The partial of the owned samples of a refined window (the window at least the cavity's
  // reach around them, where the world goes on).
  virtual WorldPartial partial(const WorldWindow& window, const WorldFieldArrays& fields,
                               const WorldOwned& owned) = 0;

  // The texture set of the owned samples from the refined fields of a window around them (at
  // least the occlusion's reach + the talus reach + 2 on every side where the world goes on).
  // False when node holds no terrain, map is no terrain material or memory runs out.
  virtual bool textureTile(INode* node, Texmap* map, const WorldWindow& window,
                           const WorldFieldArrays& fields, const WorldOwned& owned,
                           const WorldTotals& totals, WorldTileImages& out) = 0;
};

// The interface when the plug-in is loaded, else null.
inline WorldTileInterface* worldTileInterface() {
  return static_cast<WorldTileInterface*>(GetCOREInterface(kWorldTileId));
}
