// The plan of a world build: a terrain whose fine grid is K x K tiles of T samples sharing their
// edges (K·(T - 1) + 1 samples a side), built as one coarse solve, a fields stage per tile, one
// reduce, a texture stage per tile and a finish. The plan fixes every tile's window (the samples
// it owns and the halos its stages read, sized from each step's reach) and the task list.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace geolume {

// The version of world.json this program writes and reads.
constexpr int kWorldPlanVersion = 1;

// A square block of the world's samples, row 0 at the minimum-Y edge.
struct SampleSquare {
  int x0 = 0, y0 = 0, side = 0;
};

struct WorldTilePlan {
  int i = 0, j = 0;      // i from the -X edge, j from the top (+Y) edge
  SampleSquare own;      // the T x T samples the tile writes
  SampleSquare fields;   // the window its fields stage refines
  SampleSquare texture;  // the window its texture stage reads from the tiles' fields
};

struct WorldReachPlan {
  int refine = 0, blur = 0, cavity = 0, talus = 0, occlusion = 0;
  int fieldsHalo = 0;     // refine + cavity
  int textureMargin = 0;  // occlusion + talus + 2
};

struct WorldPlan {
  int tiles = 1;     // K
  int tileSize = 0;  // T
  int samples = 0;   // K·(T - 1) + 1
  std::string profile = "generic";
  double size = 0.0;  // the world's side, scene units
  int coarseResolution = 0;
  std::string coarseKey;  // "0x%016x" of the coarse solve's key
  bool deterministic = false;
  WorldReachPlan reach;
  std::vector<WorldTilePlan> tileList;  // row by row, j then i

  const WorldTilePlan& tile(int i, int j) const { return tileList[size_t(j) * tiles + i]; }
};

// The tile sizes of profile ("T is not an engine size" otherwise). Throws InputError for an
// unknown profile, K < 1 or above 64, or a T the profile does not take.
void checkWorldShape(int tiles, int tileSize, const std::string& profile);

// The tiles' squares and windows of a world of that shape and reach. Throws InputError when the
// texture margin does not fit in half a tile (a window would reach past the neighbours).
std::vector<WorldTilePlan> planTiles(int tiles, int tileSize, const WorldReachPlan& reach);

// The plan as world.json holds it, and back. readWorldPlan checks the version and the shape
// (one clear line, InputError) of DIR/world.json.
nlohmann::ordered_json worldPlanJson(const WorldPlan& plan, const std::string& program);
WorldPlan readWorldPlan(const std::string& dir);

// The tasks of the plan in dependency order, each the geolume arguments after the program name.
std::vector<std::vector<std::string>> worldTasks(const WorldPlan& plan, const std::string& dir);

// A task as one shell command line (arguments quoted where they need it).
std::string shellLine(const std::string& program, const std::vector<std::string>& args);

// File names inside DIR.
std::string worldTileName(int i, int j);  // "x{i}_y{j}"

}  // namespace geolume
