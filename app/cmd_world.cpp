// geolume world plan|coarse|tile|reduce|finish: a terrain larger than one build, made as K x K
// tiles that meet exactly. plan records the settings and the tiles' windows; coarse solves once;
// each tile's fields stage refines its window; reduce gathers the world-wide values the masks
// need; each tile's texture stage makes its texture set from its neighbours' fields; finish
// gives every tile one height range and writes the manifest. Each file appears whole under its
// final name or not at all, so a task killed half-way is simply run again.
#include <omp.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "app/engine_profiles.h"
#include "app/export_manifest.h"
#include "app/param_values.h"
#include "app/terrain_session.h"
#include "app/world_plan.h"
#include "common/terrain_data_api.h"
#include "common/world_tile_api.h"
#include "host/param_block.h"
#include "io/atomic_write.h"
#include "io/height_codes.h"
#include "io/image_files.h"
#include "io/sha256.h"

namespace geolume {

namespace {

namespace fs = std::filesystem;

// Values the command line parser writes and the steps read. One struct serves all five steps
// because a run parses one subcommand; fields that its step doesn't declare keep these defaults.
// The zeros for tiles and tileSize are placeholders, since plan requires both options.
struct WorldOptions {
  std::string dir;
  int tiles = 0, tileSize = 0;
  std::string profile = "generic";
  int i = 0, j = 0;
  std::string stage = "fields";
};
WorldOptions gWorld;
CLI::App *gPlan, *gCoarse, *gTile, *gReduce, *gFinish;

// Number of planes in each .f32 file of fields. A file holds them one after another, each a square
// grid stored row by row, in the order given here. runCoarse and fieldsStage write that order and
// arraysOf reads it back by position, so a change to the order or count must reach all three, and
// files already on disk no longer fit.
constexpr int kFieldCount = 5;  // height, waterSum, heightChange, riverMask, dropFlow

// Keys travel through JSON as text and are compared as text, so no reader can round a 64-bit
// number. Zero padding gives every key the same 18 characters (0x plus 16 digits), which makes
// string equality the same as key equality: 255 becomes 0x00000000000000ff.
std::string keyText(uint64_t key) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(key));
  return text;
}

// Turns the writer's own exception into a CommandError, so a failed write is reported like the
// other failures of a step. The bytes go out as they lie in memory, so .f32 files carry the byte
// order of the machine that made them.
void writeBytes(const std::string& path, const void* data, size_t bytes) {
  try {
    io::writeFileAtomic(path, std::string_view(static_cast<const char*>(data), bytes));
  } catch (const io::WriteError& e) {
    throw CommandError(e.what());
  }
}

void writeJson(const std::string& path, const nlohmann::ordered_json& j) {
  const std::string text = j.dump(2) + "\n";
  writeBytes(path, text.data(), text.size());
}

// The floats of path, which must hold exactly count of them.
std::vector<float> readFloats(const std::string& path, size_t count) {
  // Since the files have no header, their length is the only check that they fit the plan. A short
  // file fails on gcount; a longer one fails on peek, which finds a byte where the end should be.
  // A file left from a world with another tile size is therefore refused and not read with shifted
  // rows.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError("cannot read '" + path + "': run the step that writes it first");
  std::vector<float> v(count);
  in.read(reinterpret_cast<char*>(v.data()), std::streamsize(count * sizeof(float)));
  if (size_t(in.gcount()) != count * sizeof(float) || in.peek() != EOF)
    throw CommandError("'" + path + "' does not hold " + std::to_string(count) + " floats");
  return v;
}

// Covers only a missing file and text that doesn't parse. Whether the expected keys are there is
// left to the callers, which wrap their own at() calls to name the incomplete file.
nlohmann::json readJson(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError("cannot read '" + path + "': run the step that writes it first");
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    throw CommandError("'" + path + "' is not JSON: " + e.what());
  }
}

// An existing folder is no error, so steps can be repeated and several tile tasks can ask for the
// same folder.
void makeFolder(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw InputError("cannot make folder '" + dir + "': " + ec.message());
}

// The session of a planned world: its settings file, never options of this call.
TerrainSession openWorldSession(const GlobalOptions& options, const WorldPlan& plan,
                                GlobalOptions& own) {
  // Each later step must solve the same terrain as the plan, or the tiles would not meet. Options
  // that could alter the terrain are therefore refused outright and not silently ignored.
  if (!options.sets.empty() || !options.river.empty() || !options.scene.empty() ||
      !options.settings.empty())
    throw InputError(
        "a planned world takes its settings from the plan: give --set, --river and "
        "--settings to 'world plan'");
  // The copy keeps the remaining global options of this call, then takes the settings file and the
  // deterministic flag from the plan. It is handed back through own because the caller needs the
  // same options again for closeTerrainSession.
  own = options;
  own.settings = gWorld.dir + "/settings.json";
  own.deterministic = plan.deterministic;
  return openTerrainSession(own, true);
}

// A sample square only knows its place and side; the window adds the samples along the whole
// world's side, so the plug-in can tell where in the world the square lies.
WorldWindow windowOf(const WorldPlan& p, const SampleSquare& s) {
  return {p.samples, s.x0, s.y0, s.side};
}

// Gives five pointers into one block without copying, so the vector must outlive the result and
// must not be resized meanwhile. It has to hold kFieldCount * n * n floats. With n = 3 the planes
// start at 0, 9, 18, 27 and 36. The product is formed in size_t because n * n overflows an int
// from n = 46341.
WorldFieldArrays arraysOf(const std::vector<float>& all, int n) {
  const size_t c = size_t(n) * size_t(n);
  return {
      n, all.data(), all.data() + c, all.data() + 2 * c, all.data() + 3 * c, all.data() + 4 * c};
}

// Returns a reference into the plan, so p must live as long as the tile is used. The range check
// comes first because i and j arrive unchecked from the command line.
const WorldTilePlan& plannedTile(const WorldPlan& p, int i, int j) {
  if (i < 0 || j < 0 || i >= p.tiles || j >= p.tiles)
    throw InputError("tile " + std::to_string(i) + " " + std::to_string(j) + " is outside the " +
                     std::to_string(p.tiles) + " x " + std::to_string(p.tiles) + " world");
  return p.tile(i, j);
}

std::string fieldsPath(const WorldTilePlan& t, const char* ext) {
  return gWorld.dir + "/fields/" + worldTileName(t.i, t.j) + ext;
}

std::string tileFolder(const WorldTilePlan& t) {
  return gWorld.dir + "/tiles/" + worldTileName(t.i, t.j);
}

// Opens the terrain once to ask the plug-in whether it accepts a world of this size and how far
// each operation reaches, lays out the tiles' windows from the answer, then stores everything the
// later steps need. Nothing is written until the shape, the scene option and the plug-in's refusal
// have been checked, so a rejected plan leaves no folder behind.
int runPlan(const GlobalOptions& options) {
  checkWorldShape(gWorld.tiles, gWorld.tileSize, gWorld.profile);
  if (!options.scene.empty())
    throw InputError("a world starts from settings (--set, --settings), not from a scene");
  WorldPlan p;
  p.tiles = gWorld.tiles;
  p.tileSize = gWorld.tileSize;
  // Neighbouring tiles share their edge samples, so each tile adds T - 1 new ones and the last
  // edge adds one more. Two tiles of 129 give 2 * 128 + 1 = 257 samples a side, not 258.
  p.samples = p.tiles * (p.tileSize - 1) + 1;
  p.profile = gWorld.profile;
  SessionGuard guard;
  TerrainSession s = openTerrainSession(options, true);
  WorldTileInterface* world = worldTileInterface();
  if (!world) throw CommandError("the plug-in module publishes no world tiles");
  const std::string refused = world->refusal(s.node, s.material, p.samples);
  if (!refused.empty()) throw InputError(refused);
  WorldReach r;
  if (!world->reach(s.node, p.samples, r)) throw CommandError("the node holds no terrain");
  // These values come from the plug-in's answer and not from the command line. The coarse key and
  // resolution are the plan's fingerprint of the settings: runCoarse and fieldsStage compare
  // against them before using a solve.
  p.size = r.size;
  p.coarseResolution = r.coarseResolution;
  p.coarseKey = keyText(r.coarseKey);
  p.deterministic = r.deterministic;
  // The first five entries are the plug-in's reaches as given; the last two are sums formed here.
  // With refine 8 and cavity 16 the sixth is 24; with occlusion 32 and talus 4 the seventh is 38,
  // two samples more than the sum. planTiles derives the windows from them, so a changed reach
  // calls for a new plan.
  p.reach = {r.refine,
             r.blur,
             r.cavity,
             r.talus,
             r.occlusion,
             r.refine + r.cavity,
             r.occlusion + r.talus + 2};
  p.tileList = planTiles(p.tiles, p.tileSize, p.reach);

  // Records the parameters as the session holds them after --set, --settings and --river were
  // applied, so later steps need only this file. An empty river is stored as null.
  nlohmann::ordered_json settings;
  settings["scene"] = {
      {"river", s.river.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(s.river)}};
  settings["deterministic"] = p.deterministic;
  settings["terrain"] = parameterValues(*s.params);
  settings["material"] = parameterValues(*s.materialParams);
  makeFolder(gWorld.dir);
  std::string lines;
  for (const std::vector<std::string>& t : worldTasks(p, gWorld.dir))
    lines += shellLine("geolume", t) + "\n";
  // The plan itself goes last. In a new folder, a run stopped before that point leaves no
  // world.json beside incomplete settings or tasks.
  writeJson(gWorld.dir + "/settings.json", settings);
  writeBytes(gWorld.dir + "/tasks.txt", lines.data(), lines.size());
  writeJson(gWorld.dir + "/world.json", worldPlanJson(p, programVersion()));
  closeTerrainSession(options);
  reportProgress(options, "planned a " + std::to_string(p.tiles) + " x " + std::to_string(p.tiles) +
                              " world of " + std::to_string(p.tileSize) + " (" +
                              std::to_string(p.samples) + " samples a side) in " + gWorld.dir);
  return kExitOk;
}

// Solves the whole terrain once at the plan's coarse resolution and stores the five fields as one
// block, from which each tile's fields stage starts.
int runCoarse(const GlobalOptions& options) {
  const WorldPlan p = readWorldPlan(gWorld.dir);
  SessionGuard guard;
  GlobalOptions own;
  TerrainSession s = openWorldSession(options, p, own);
  TerrainDataInterface* data = terrainDataInterface();
  TerrainSolveFields f;
  if (!data || !data->solveFields(s.node, 0, f))
    throw CommandError("the coarse grid could not be allocated");
  // The solve is checked against the plan before anything is stored. An edit to settings.json that
  // changes the key stops here, before tiles could be refined from a terrain that the plan's
  // windows were not made for.
  if (keyText(f.solveKey) != p.coarseKey || f.resolution != p.coarseResolution)
    throw InputError("the settings solve to " + keyText(f.solveKey) + ", the plan to " +
                     p.coarseKey + ": settings.json was changed after planning");
  const size_t c = size_t(f.resolution) * size_t(f.resolution);
  std::vector<float> all(kFieldCount * c);
  const float* fields[kFieldCount] = {f.height, f.waterSum, f.heightChange, f.riverMask,
                                      f.dropFlow};
  // Each plane is c floats of 4 bytes, placed at k * c. The order of the pointers above must stay
  // that of arraysOf, since the file carries no names.
  for (int k = 0; k < kFieldCount; ++k) std::memcpy(all.data() + k * c, fields[k], c * 4);
  makeFolder(gWorld.dir + "/coarse");
  writeBytes(gWorld.dir + "/coarse/fields.f32", all.data(), all.size() * 4);
  // Written after the fields because fieldsStage reads this record first: a first run stopped
  // between the two writes leaves no coarse.json, and the tiles then ask for the coarse step.
  writeJson(gWorld.dir + "/coarse/coarse.json", {{"resolution", f.resolution},
                                                 {"solveKey", keyText(f.solveKey)},
                                                 {"device", f.device},
                                                 {"solveMs", f.solveMs}});
  closeTerrainSession(own);
  reportProgress(options, "coarse " + std::to_string(f.resolution) + " solved in " +
                              std::to_string(int(f.solveMs)) + " ms");
  return kExitOk;
}

// Refines the coarse solve over the tile's window, which may extend past the tile, takes the
// tile's share of the world-wide values from it, and stores only the samples the tile owns. It
// needs no other tile's output, so fields stages can run in any order once the coarse step is
// done.
void fieldsStage(const GlobalOptions& options, const WorldPlan& p, const WorldTilePlan& t) {
  const nlohmann::json cj = readJson(gWorld.dir + "/coarse/coarse.json");
  // A missing key falls back to an empty string or 0 and so fails the comparison like a wrong one.
  // The check precedes the large read and the session, so a stale solve is refused cheaply.
  if (cj.value("solveKey", "") != p.coarseKey || cj.value("resolution", 0) != p.coarseResolution)
    throw CommandError("the stored coarse solve is not the plan's: run 'world coarse' again");
  const int nc = p.coarseResolution;
  const std::vector<float> coarse =
      readFloats(gWorld.dir + "/coarse/fields.f32", kFieldCount * size_t(nc) * nc);
  SessionGuard guard;
  GlobalOptions own;
  TerrainSession s = openWorldSession(options, p, own);
  WorldTileInterface* world = worldTileInterface();
  WorldFields out;
  const WorldWindow w = windowOf(p, t.fields);
  if (!world || !world->refineWindow(s.node, arraysOf(coarse, nc), w, out))
    throw CommandError("the tile's window could not be allocated");
  const WorldFieldArrays win{w.side,
                             out.height.data(),
                             out.waterSum.data(),
                             out.heightChange.data(),
                             out.riverMask.data(),
                             out.dropFlow.data()};
  // The owned square is given relative to the window, not the world. If the window starts at
  // sample 96 and the tile at 128, owned.x0 is 32.
  const WorldOwned owned{t.own.x0 - w.x0, t.own.y0 - w.y0, t.own.side};
  const WorldPartial part = world->partial(w, win, owned);
  const int T = t.own.side;
  std::vector<float> mine(kFieldCount * size_t(T) * T);
  const float* src[kFieldCount] = {win.height, win.waterSum, win.heightChange, win.riverMask,
                                   win.dropFlow};
  // Crops the window to the tile, row by row, because the two have different row lengths. In the
  // target, row y of plane k starts at (k * T + y) * T: with T = 129, row 2 of plane 1 starts at
  // 131 * 129 = 16899. In the source the row is offset by the owned square's corner.
  for (int k = 0; k < kFieldCount; ++k)
    for (int y = 0; y < T; ++y)
      std::memcpy(&mine[(size_t(k) * T + y) * T], src[k] + size_t(owned.y0 + y) * w.side + owned.x0,
                  size_t(T) * 4);
  closeTerrainSession(own);
  makeFolder(gWorld.dir + "/fields");
  writeBytes(fieldsPath(t, ".f32"), mine.data(), mine.size() * 4);
  // The partial comes last: it says the tile's fields are complete.
  writeJson(fieldsPath(t, ".json"), {{"i", t.i},
                                     {"j", t.j},
                                     {"lowest", part.lowest},
                                     {"highest", part.highest},
                                     {"waterMax", part.waterMax},
                                     {"changeMax", part.changeMax},
                                     {"flowMax", part.flowMax},
                                     {"cavityHigh", part.cavityHigh},
                                     {"cavityLow", part.cavityLow}});
}

// The windowed fields of the texture stage, gathered from the tiles that own its samples.
std::vector<float> gatherWindow(const WorldPlan& p, const SampleSquare& w) {
  const size_t c = size_t(w.side) * w.side;
  // Samples that no tile covers would stay 0.
  std::vector<float> all(kFieldCount * c, 0.0f);
  const int T = p.tileSize;
  // Copies the overlap of each tile with the window. With T = 129 and a window covering samples
  // 100 to 159, the first tile gives 100 to 128 and the second, starting at 128, gives 128 to 159.
  // The shared column 128 is written twice and the later tile in the list stays. Ranges are half
  // open, so an empty overlap is skipped before its file is read; a needed neighbour without a
  // fields file stops the stage.
  for (const WorldTilePlan& o : p.tileList) {
    const int x0 = std::max(o.own.x0, w.x0), x1 = std::min(o.own.x0 + T, w.x0 + w.side);
    const int y0 = std::max(o.own.y0, w.y0), y1 = std::min(o.own.y0 + T, w.y0 + w.side);
    if (x0 >= x1 || y0 >= y1) continue;
    const std::vector<float> f = readFloats(fieldsPath(o, ".f32"), kFieldCount * size_t(T) * T);
    for (int k = 0; k < kFieldCount; ++k)
      for (int y = y0; y < y1; ++y)
        std::memcpy(&all[k * c + size_t(y - w.y0) * w.side + (x0 - w.x0)],
                    &f[(size_t(k) * T + (y - o.own.y0)) * T + (x0 - o.own.x0)],
                    size_t(x1 - x0) * 4);
  }
  return all;
}

// Loads what runReduce wrote. A missing or mistyped value is an error and not a default, because a
// tile made with other totals would not match its neighbours.
WorldTotals readTotals() {
  const nlohmann::json r = readJson(gWorld.dir + "/reduce.json");
  WorldTotals t;
  try {
    t.waterMax = r.at("waterMax").get<float>();
    t.changeMax = r.at("changeMax").get<float>();
    t.flowMax = r.at("flowMax").get<float>();
    t.cavitySum = r.at("cavitySum").get<double>();
    t.lowestZ = r.at("lowestZ").get<float>();
    t.highestZ = r.at("highestZ").get<float>();
  } catch (const nlohmann::json::exception& e) {
    throw CommandError("reduce.json is incomplete: " + std::string(e.what()));
  }
  return t;
}

void writeImage(const std::string& path, int side, int channels, const std::vector<uint8_t>& px) {
  std::string error;
  if (!io::writePng(path, side, side, channels, 8, px.data(), &error)) throw CommandError(error);
}

// The position in these lists ties a name to im.layers[k] or im.masks[k], and the names become
// file names. textureStage writes the files and runFinish lists them from the same arrays, so
// after a rename the texture stages must run again before finish. The loops in textureStage repeat
// the lengths 5 and 9.
constexpr const char* kLayerNames[5] = {"grass", "rock", "sand", "snow", "riverbed"};
constexpr const char* kMaskNames[9] = {"slope", "height_mask", "wetness", "deposition", "river",
                                       "flow",  "cavity",      "ridges",  "talus"};

// Needs reduce.json and the fields of every tile its window touches, so it can run only after the
// reduce. Both are read before the session opens, so missing input fails early. The window
// supplies the surroundings, while the images cover just the owned square.
void textureStage(const GlobalOptions& options, const WorldPlan& p, const WorldTilePlan& t) {
  const WorldTotals totals = readTotals();
  const std::vector<float> fields = gatherWindow(p, t.texture);
  SessionGuard guard;
  GlobalOptions own;
  TerrainSession s = openWorldSession(options, p, own);
  WorldTileInterface* world = worldTileInterface();
  const WorldWindow w = windowOf(p, t.texture);
  const WorldOwned owned{t.own.x0 - w.x0, t.own.y0 - w.y0, t.own.side};
  WorldTileImages im;
  if (!world ||
      !world->textureTile(s.node, s.material, w, arraysOf(fields, w.side), owned, totals, im))
    throw CommandError("the tile's texture set could not be made");
  closeTerrainSession(own);
  const std::string dir = tileFolder(t);
  makeFolder(dir);
  const int T = t.own.side;
  writeImage(dir + "/color.png", T, 3, im.colour);
  writeImage(dir + "/roughness.png", T, 1, im.roughness);
  for (int k = 0; k < 5; ++k)
    writeImage(dir + "/mask_" + kLayerNames[k] + ".png", T, 1, im.layers[k]);
  for (int k = 0; k < 9; ++k) writeImage(dir + "/" + kMaskNames[k] + ".png", T, 1, im.masks[k]);
  writeImage(dir + "/detail_height.png", T, 1, im.detail);
  writeImage(dir + "/normal.png", T, 3, im.normal);
  writeImage(dir + "/ao.png", T, 1, im.occlusion);
  // Heights stay as floats here because their 16-bit codes depend on the range of the whole world,
  // which is known only when every tile has been made. runFinish reads this file back and encodes
  // it.
  writeBytes(dir + "/surface.f32", im.heights.data(), im.heights.size() * 4);
  // Written last in this stage. It carries the tile's own height limits, from which runFinish
  // forms the common range.
  writeJson(dir + "/tile.json",
            {{"i", t.i}, {"j", t.j}, {"lowest", im.lowest}, {"highest", im.highest}});
}

int runTile(const GlobalOptions& options) {
  if (gWorld.stage != "fields" && gWorld.stage != "texture")
    throw InputError("--stage must be fields or texture");
  const WorldPlan p = readWorldPlan(gWorld.dir);
  // t refers into p, so the plan has to stay alive until the stage and the report are done.
  const WorldTilePlan& t = plannedTile(p, gWorld.i, gWorld.j);
  if (gWorld.stage == "fields")
    fieldsStage(options, p, t);
  else
    textureStage(options, p, t);
  reportProgress(options, "tile " + worldTileName(t.i, t.j) + " " + gWorld.stage + " done");
  return kExitOk;
}

// Merges the small records of all tiles, without loading their fields, into the totals the texture
// stage uses. It needs a record from every planned tile and stops at the first that is absent or
// incomplete, so partial totals are not written.
int runReduce(const GlobalOptions& options) {
  const WorldPlan p = readWorldPlan(gWorld.dir);
  float lowest = 0, highest = 0, water = 0, change = 0, flow = 0;
  // The sum is kept as a 128-bit integer because integer addition is exact and gives the same
  // total in any tile order, which a floating-point sum would not guarantee. JSON numbers here
  // hold at most 64 bits, so each tile stores it as a high and a low half.
  unsigned __int128 cavity = 0;
  bool first = true;
  for (const WorldTilePlan& t : p.tileList) {
    const nlohmann::json j = readJson(fieldsPath(t, ".json"));
    try {
      const float lo = j.at("lowest").get<float>(), hi = j.at("highest").get<float>();
      // The first tile sets both limits. Starting from 0 would be wrong for terrain lying wholly
      // above or below it: tiles with lows of 5 and 3 must give 3, not 0. The three maxima below
      // do start at 0 and so cannot end up negative.
      lowest = first ? lo : std::min(lowest, lo);
      highest = first ? hi : std::max(highest, hi);
      water = std::max(water, j.at("waterMax").get<float>());
      change = std::max(change, j.at("changeMax").get<float>());
      flow = std::max(flow, j.at("flowMax").get<float>());
      cavity += (static_cast<unsigned __int128>(j.at("cavityHigh").get<uint64_t>()) << 64) |
                j.at("cavityLow").get<uint64_t>();
    } catch (const nlohmann::json::exception& e) {
      throw CommandError(fieldsPath(t, ".json") + " is incomplete: " + e.what());
    }
    first = false;
  }
  // Sample spacing in scene units: the masks' height range is the fine heights'.
  const float cell = float(p.size) / float(p.samples - 1);
  // The cavity total has 24 fractional bits, so dividing by 2^24 = 16777216 gives its real value:
  // 25165824 becomes 1.5. Rounding happens only here, once the exact sum is complete.
  const double cavitySum = double(cavity) / double(uint64_t(1) << 24);
  // The limits are converted from sample spacings to scene units. For a size of 1024 and 257
  // samples a cell is 4, so a lowest value of -2.5 is stored as -10.
  writeJson(gWorld.dir + "/reduce.json", {{"waterMax", water},
                                          {"changeMax", change},
                                          {"flowMax", flow},
                                          {"cavitySum", cavitySum},
                                          {"lowestZ", lowest * cell},
                                          {"highestZ", highest * cell}});
  reportProgress(options, "reduced " + std::to_string(p.tileList.size()) + " tiles");
  return kExitOk;
}

// Works in two passes over the tiles: the first finds the height range of the world, the second
// encodes every tile with it. Only then are the files hashed and described in the manifest, so the
// texture stage must have finished for all tiles.
int runFinish(const GlobalOptions& options) {
  const WorldPlan p = readWorldPlan(gWorld.dir);
  const EngineProfile* profile = findEngineProfile(p.profile);
  float lowest = 0, highest = 0;
  for (size_t k = 0; k < p.tileList.size(); ++k) {
    const std::string path = tileFolder(p.tileList[k]) + "/tile.json";
    const nlohmann::json j = readJson(path);
    float lo, hi;
    try {
      lo = j.at("lowest").get<float>();
      hi = j.at("highest").get<float>();
    } catch (const nlohmann::json::exception& e) {
      throw CommandError(path + " is incomplete: " + e.what());
    }
    lowest = k == 0 ? lo : std::min(lowest, lo);
    highest = k == 0 ? hi : std::max(highest, hi);
  }
  // One range serves all tiles, so the same height gets the same code everywhere. A range per tile
  // would give shared edge samples different codes and open steps between neighbours.
  const float range = io::heightRange(lowest, highest);
  const int T = p.tileSize;
  std::vector<ManifestFile> files;
  for (const WorldTilePlan& t : p.tileList) {
    const std::string dir = tileFolder(t);
    const std::vector<float> h = readFloats(dir + "/surface.f32", size_t(T) * T);
    std::vector<uint16_t> codes(h.size());
    std::vector<uint8_t> png(h.size() * 2);
    for (size_t k = 0; k < h.size(); ++k) {
      codes[k] = io::heightCode(h[k], lowest, range);
      // PNG stores 16-bit samples with the high byte first, so the code is split by hand: 0x1234
      // becomes 0x12, 0x34. The raw file is written from the codes themselves.
      png[2 * k] = uint8_t(codes[k] >> 8);
      png[2 * k + 1] = uint8_t(codes[k]);
    }
    std::string error;
    const std::string r16 = dir + "/height_" + std::to_string(T) + ".r16";
    if (!io::writePng(dir + "/height_16bit.png", T, T, 1, 16, png.data(), &error) ||
        !io::writeRaw16(r16, T, T, codes.data(), &error))
      throw CommandError(error);
    // The manifest counts rows from the +Y edge, opposite to the direction of own.y0, so the
    // offset is that of the tile's last row seen from the far side. With 257 samples and T = 129,
    // y0 = 0 gives 256 - 128 = 128 and y0 = 128 gives 0.
    const nlohmann::ordered_json where = {{"tile",
                                           {{"x", t.i},
                                            {"y", t.j},
                                            {"offsetX", t.own.x0},
                                            {"offsetY", p.samples - 1 - (t.own.y0 + T - 1)}}}};
    for (const std::string& name : {std::string("color.png"), std::string("roughness.png")})
      files.push_back({dir + "/" + name, name == "color.png" ? "color" : "roughness", where});
    for (const char* l : kLayerNames)
      files.push_back({dir + "/mask_" + l + ".png", std::string("mask:") + l, where});
    for (const char* m : kMaskNames)
      files.push_back({dir + "/" + m + ".png", std::string("terrain_mask:") + m, where});
    files.push_back({dir + "/detail_height.png", "detail_height", where});
    files.push_back({dir + "/height_16bit.png", "height16", where});
    files.push_back({r16, "height_raw", where});
    files.push_back({dir + "/normal.png", "normal", where});
    files.push_back({dir + "/ao.png", "ao", where});
  }
  // Paths are collected in the order of files, so hex[k] belongs to files[k] below. Hashing waits
  // until the height files of all tiles are written.
  std::vector<std::string> paths, hex;
  for (const ManifestFile& f : files) paths.push_back(f.path);
  std::string error;
  if (!io::sha256Files(paths, hex, &error)) throw CommandError(error);
  HeightSummary heights;
  heights.samples = T;
  heights.lowest = lowest;
  heights.highest = highest;
  heights.range = range;
  // There is one interval fewer than samples: a size of 1024 with 257 samples gives 4 per texel.
  heights.texelSize = p.size / double(p.samples - 1);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (size_t k = 0; k < files.size(); ++k)
    list.push_back(describeFile(gWorld.dir + "/", files[k], heights, hex[k]));
  ProfileTerrain pt;
  // The import settings describe one tile, so the world's size is scaled to the tile's share of
  // the intervals: 1024 * 128 / 256 = 512. The height limits and range stay the world's, matching
  // the codes.
  pt.size = p.size * double(T - 1) / double(p.samples - 1);
  pt.side = T;
  pt.lowest = lowest;
  pt.highest = highest;
  pt.range = range;
  nlohmann::ordered_json j;
  j["worldManifestVersion"] = 1;
  j["generator"] = {
      {"program", "geolume"}, {"version", programVersion()}, {"revision", programRevision()}};
  j["world"] = {{"tiles", p.tiles},
                {"tileSize", T},
                {"samples", p.samples},
                {"size", p.size},
                {"profile", p.profile},
                {"deterministic", p.deterministic},
                {"sampling",
                 "world samples: tile (x, y) holds samples offsetX .. offsetX + T - 1 "
                 "from the -X edge and offsetY .. offsetY + T - 1 from the +Y edge; "
                 "neighbours share their edge samples"}};
  j["heightField"] = heightJson(heights);
  j["importSettings"] = profileSettings(*profile, pt);
  j["files"] = list;
  writeJson(gWorld.dir + "/world_manifest.json", j);
  reportProgress(options, "finished " + std::to_string(p.tileList.size()) + " tiles, " +
                              std::to_string(files.size()) + " files");
  return kExitOk;
}

// Runs the one step that was parsed. The parser already demands a subcommand, so the final error
// is a fallback.
int runWorld(const GlobalOptions& options) {
  if (gPlan->parsed()) return runPlan(options);
  if (gCoarse->parsed()) return runCoarse(options);
  if (gTile->parsed()) return runTile(options);
  if (gReduce->parsed()) return runReduce(options);
  if (gFinish->parsed()) return runFinish(options);
  throw InputError("world needs a step: plan, coarse, tile, reduce or finish");
}

// Declares the steps and binds their arguments to gWorld. Every step writes its DIR to the same
// field, which works because require_subcommand(1) accepts exactly one step per run.
CommandRun setupWorld(CLI::App& command) {
  gPlan = command.add_subcommand("plan", "Plan a world of K x K tiles of T samples");
  gPlan->add_option("DIR", gWorld.dir, "The world's folder")->required();
  gPlan->add_option("--tiles", gWorld.tiles, "Tiles a side (K)")->required();
  gPlan->add_option("--tile-size", gWorld.tileSize, "Samples a side of a tile (an engine size)")
      ->required();
  gPlan->add_option("--profile", gWorld.profile, "unreal, unity or generic")->capture_default_str();
  gCoarse = command.add_subcommand("coarse", "Solve and store the world's coarse fields");
  gCoarse->add_option("DIR", gWorld.dir, "The world's folder")->required();
  gTile = command.add_subcommand("tile", "Build one tile's fields or texture set");
  gTile->add_option("DIR", gWorld.dir, "The world's folder")->required();
  gTile->add_option("I", gWorld.i, "Tile column from the -X edge")->required();
  gTile->add_option("J", gWorld.j, "Tile row from the +Y edge")->required();
  gTile->add_option("--stage", gWorld.stage, "fields (before the reduce) or texture (after it)")
      ->capture_default_str();
  gReduce = command.add_subcommand("reduce", "Gather the world-wide values of the tiles' fields");
  gReduce->add_option("DIR", gWorld.dir, "The world's folder")->required();
  gFinish = command.add_subcommand("finish", "Height codes of one range and the world manifest");
  gFinish->add_option("DIR", gWorld.dir, "The world's folder")->required();
  // Lets global options be written after the step's name: what a subcommand doesn't know is passed
  // up to its parent.
  for (CLI::App* sub : {gPlan, gCoarse, gTile, gReduce, gFinish}) sub->fallthrough();
  command.require_subcommand(1);
  command.footer("Example: geolume world plan out/world --tiles 2 --tile-size 129");
  return &runWorld;
}

// Constructed during static initialisation, which puts the command in place without a call from
// elsewhere in this code.
const CommandRegistrar kWorldRegistrar{"world", "World builds: plan, coarse, tile, reduce, finish",
                                       &setupWorld};

}  // namespace

}  // namespace geolume
