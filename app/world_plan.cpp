// World plans: the tiles' squares and windows and world.json. A window is a square of world
// samples around a tile, cut at the world's border and grown inwards where it was cut, so every
// window is square and the halo on each side where the world goes on is at least the reach.
#include "app/world_plan.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/cli_common.h"
#include "app/engine_profiles.h"

namespace geolume {

namespace {

constexpr int kMaxWorldTiles = 64;

// The square of core + 2·halo samples (at most n) around the core square own, moved inside the
// world: cut at the border, it grows inwards by what it lost there.
SampleSquare squareAround(const SampleSquare& own, int halo, int n) {
  SampleSquare s;
  s.side = std::min(n, own.side + 2 * halo);
  s.x0 = std::clamp(own.x0 - halo, 0, n - s.side);
  s.y0 = std::clamp(own.y0 - halo, 0, n - s.side);
  return s;
}

nlohmann::ordered_json squareJson(const SampleSquare& s) {
  return {{"x0", s.x0}, {"y0", s.y0}, {"side", s.side}};
}

SampleSquare squareOf(const nlohmann::json& j) {
  return {j.at("x0").get<int>(), j.at("y0").get<int>(), j.at("side").get<int>()};
}

std::string quoted(const std::string& a) {
  if (!a.empty() && a.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                        "0123456789-_./=:,") == std::string::npos)
    return a;
  std::string q = "'";
  for (char c : a) {
    if (c == '\'')
      q += "'\\''";  // close, an escaped quote, open again
    else
      q += c;
  }
  return q + "'";
}

}  // namespace

void checkWorldShape(int tiles, int tileSize, const std::string& profile) {
  const EngineProfile* p = findEngineProfile(profile);
  if (!p) throw InputError("unknown profile '" + profile + "' (" + engineProfileNames() + ")");
  if (tiles < 1 || tiles > kMaxWorldTiles)
    throw InputError("--tiles must be 1.." + std::to_string(kMaxWorldTiles));
  if (std::find(p->sides.begin(), p->sides.end(), tileSize) == p->sides.end()) {
    std::string sides;
    for (int s : p->sides) sides += (sides.empty() ? "" : ", ") + std::to_string(s);
    throw InputError("--tile-size " + std::to_string(tileSize) + " is not an engine size of the " +
                     profile + " profile (" + sides + ")");
  }
}

std::vector<WorldTilePlan> planTiles(int tiles, int tileSize, const WorldReachPlan& reach) {
  const int n = tiles * (tileSize - 1) + 1;
  // A texture window reads the fields of the tile's neighbours only, so its halo (doubled where
  // it grows inwards at the border) must stay within them.
  if (tiles > 1 && 2 * reach.textureMargin > tileSize - 1)
    throw InputError("tiles of " + std::to_string(tileSize) +
                     " are too small for the masks' and "
                     "occlusion's reach of " +
                     std::to_string(reach.textureMargin) + " samples: take larger tiles");
  std::vector<WorldTilePlan> out;
  for (int j = 0; j < tiles; ++j)
    for (int i = 0; i < tiles; ++i) {
      WorldTilePlan t;
      t.i = i;
      t.j = j;
      t.own = {i * (tileSize - 1), (tiles - 1 - j) * (tileSize - 1), tileSize};
      t.fields = squareAround(t.own, reach.fieldsHalo, n);
      t.texture = squareAround(t.own, reach.textureMargin, n);
      out.push_back(t);
    }
  return out;
}

nlohmann::ordered_json worldPlanJson(const WorldPlan& p, const std::string& program) {
  nlohmann::ordered_json j;
  j["worldPlanVersion"] = kWorldPlanVersion;
  j["program"] = program;
  j["tiles"] = p.tiles;
  j["tileSize"] = p.tileSize;
  j["samples"] = p.samples;
  j["profile"] = p.profile;
  j["size"] = p.size;
  j["settings"] = "settings.json";
  j["deterministic"] = p.deterministic;
  j["coarse"] = {{"resolution", p.coarseResolution}, {"solveKey", p.coarseKey}};
  j["reach"] = {{"refine", p.reach.refine},
                {"blur", p.reach.blur},
                {"cavity", p.reach.cavity},
                {"talus", p.reach.talus},
                {"occlusion", p.reach.occlusion},
                {"fieldsHalo", p.reach.fieldsHalo},
                {"textureMargin", p.reach.textureMargin}};
  j["steps"] = {
      {"fields",
       "refinement (fine settling: 2 samples a pass) and the cavity sum (two blurs of "
       "radius r) over the tile plus fieldsHalo"},
      {"reduce",
       "largest water, height change and droplet flow, the cavity scale and the "
       "height range of the masks, over every tile's own samples"},
      {"texture",
       "masks (talus: slope blurred 3r), close-up relief, normal and occlusion over "
       "the tile plus textureMargin, read from the neighbours' fields"},
      {"finish", "one range of the surface heights for every tile's 16-bit codes, the manifest"}};
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const WorldTilePlan& t : p.tileList)
    list.push_back({{"i", t.i},
                    {"j", t.j},
                    {"own", squareJson(t.own)},
                    {"fieldsWindow", squareJson(t.fields)},
                    {"textureWindow", squareJson(t.texture)}});
  j["tileList"] = list;
  return j;
}

WorldPlan readWorldPlan(const std::string& dir) {
  const std::string path = dir + "/world.json";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError("cannot read '" + path + "': no world plan there");
  std::ostringstream text;
  text << in.rdbuf();
  if (text.str().size() > (16u << 20)) throw InputError(path + ": too large for a world plan");
  WorldPlan p;
  try {
    const nlohmann::json j = nlohmann::json::parse(text.str());
    const int version = j.at("worldPlanVersion").get<int>();
    if (version != kWorldPlanVersion)
      throw InputError(path + ": a plan of version " + std::to_string(version) +
                       " (this program reads version " + std::to_string(kWorldPlanVersion) + ")");
    p.tiles = j.at("tiles").get<int>();
    p.tileSize = j.at("tileSize").get<int>();
    p.samples = j.at("samples").get<int>();
    p.profile = j.at("profile").get<std::string>();
    p.size = j.at("size").get<double>();
    p.deterministic = j.at("deterministic").get<bool>();
    p.coarseResolution = j.at("coarse").at("resolution").get<int>();
    p.coarseKey = j.at("coarse").at("solveKey").get<std::string>();
    const nlohmann::json& r = j.at("reach");
    p.reach = {r.at("refine").get<int>(),       r.at("blur").get<int>(),
               r.at("cavity").get<int>(),       r.at("talus").get<int>(),
               r.at("occlusion").get<int>(),    r.at("fieldsHalo").get<int>(),
               r.at("textureMargin").get<int>()};
    try {
      checkWorldShape(p.tiles, p.tileSize, p.profile);
    } catch (const InputError& e) {
      throw InputError(path + ": " + e.what());
    }
    if (p.samples != p.tiles * (p.tileSize - 1) + 1)
      throw InputError(path + ": " + std::to_string(p.samples) + " samples is not a " +
                       std::to_string(p.tiles) + " x " + std::to_string(p.tiles) + " world of " +
                       std::to_string(p.tileSize));
    p.tileList = planTiles(p.tiles, p.tileSize, p.reach);
    const nlohmann::json& list = j.at("tileList");
    if (!list.is_array() || list.size() != p.tileList.size())
      throw InputError(path + ": the tile list does not match the world's shape");
    for (size_t k = 0; k < list.size(); ++k) {
      const WorldTilePlan& t = p.tileList[k];
      const SampleSquare own = squareOf(list[k].at("own"));
      const SampleSquare f = squareOf(list[k].at("fieldsWindow"));
      const SampleSquare x = squareOf(list[k].at("textureWindow"));
      if (list[k].at("i").get<int>() != t.i || list[k].at("j").get<int>() != t.j ||
          own.x0 != t.own.x0 || own.y0 != t.own.y0 || own.side != t.own.side ||
          f.x0 != t.fields.x0 || f.y0 != t.fields.y0 || f.side != t.fields.side ||
          x.x0 != t.texture.x0 || x.y0 != t.texture.y0 || x.side != t.texture.side)
        throw InputError(path + ": tile " + std::to_string(k) +
                         " does not match the world's shape");
    }
  } catch (const nlohmann::json::exception& e) {
    throw InputError(path + ": not a world plan (" + e.what() + ")");
  }
  return p;
}

std::vector<std::vector<std::string>> worldTasks(const WorldPlan& p, const std::string& dir) {
  std::vector<std::vector<std::string>> tasks;
  tasks.push_back({"world", "coarse", dir});
  for (const WorldTilePlan& t : p.tileList)
    tasks.push_back({"world", "tile", dir, std::to_string(t.i), std::to_string(t.j)});
  tasks.push_back({"world", "reduce", dir});
  for (const WorldTilePlan& t : p.tileList)
    tasks.push_back(
        {"world", "tile", dir, std::to_string(t.i), std::to_string(t.j), "--stage", "texture"});
  tasks.push_back({"world", "finish", dir});
  return tasks;
}

std::string shellLine(const std::string& program, const std::vector<std::string>& args) {
  std::string line = quoted(program);
  for (const std::string& a : args) {
    line += ' ';
    line += quoted(a);
  }
  return line;
}

std::string worldTileName(int i, int j) {
  std::string name = "x";
  name += std::to_string(i);
  name += "_y";
  name += std::to_string(j);
  return name;
}

}  // namespace geolume
