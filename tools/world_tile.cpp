// The published world-tile interface: refinement of a window of a world's fine grid, the
// partial a tile gives the reduce, and a tile's texture set from the refined fields around it.
// Every sample is computed from the world coordinates and world-wide values alone, so a tile is
// the same whichever tiling it belongs to.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "common/world_tile_api.h"
#include "io/colour_encoding.h"
#include "io/normal_map.h"
#include "material/terrain_map.h"
#include "solver/generation.h"
#include "solver/refine.h"
#include "solver/solve_key.h"
#include "terrain/closeup_queries.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_param_table.h"
#include "terrain/world_masks.h"
#include "tools/ambient_occlusion.h"

namespace {

using geolume::io::linearToSrgb;
using geolume::io::unitToByte;

world::WindowFields windowFields(const WorldWindow& w, const WorldFieldArrays& f) {
  world::WindowFields out;
  out.window = {w.worldN, w.x0, w.y0, w.side};
  out.height = f.height;
  out.waterSum = f.waterSum;
  out.heightChange = f.heightChange;
  out.riverMask = f.riverMask;
  out.dropFlow = f.dropFlow;
  return out;
}

float aoReachOf(const TerrainObject& t) {
  return t.pblock ? t.pblock->GetFloat(terrain_param::kAoReach, 0) : 0.02f;
}

// Scene units between fine samples.
float sampleSpacing(const TerrainObject& t, int worldN) {
  return t.size / float(worldN - 1);
}

// Everything but the files of one tile's texture set.
class TileShader {
 public:
  TileShader(const TerrainObject& terrain, const TerrainMap& map, const WorldWindow& window,
             const WorldFieldArrays& fields, const WorldOwned& owned, const WorldTotals& totals)
      : terrain_(terrain),
        map_(map),
        f_(windowFields(window, fields)),
        owned_(owned),
        side_(window.side),
        texel_(sampleSpacing(terrain, window.worldN)) {
    n_.waterMax = totals.waterMax;
    n_.changeMax = totals.changeMax;
    n_.flowMax = totals.flowMax;
    n_.cavitySum = totals.cavitySum;
    n_.lowestZ = totals.lowestZ;
    n_.highestZ = totals.highestZ;
    // The shading's footprint: one sample of the world, as a bake of worldN texels sees it.
    fw_ = mat::filterWidthOf(terrain.size, 1.0f / float(window.worldN - 1),
                             1.0f / float(window.worldN - 1));
  }

  void run(WorldTileImages& out) {
    world::deriveMasks(f_, n_, masks_);
    const float reach = std::max(terrain_.size * aoReachOf(terrain_), 2.0f * texel_);
    const std::vector<std::vector<tools::AoOffset>> dirs = tools::aoDirections(reach, texel_);
    int margin = 1;
    for (const auto& d : dirs)
      for (const tools::AoOffset& o : d)
        margin = std::max({margin, std::abs(o.dx), std::abs(o.dy)});
    // Surface heights (with the relief) of the owned samples and the occlusion's reach around.
    hx0_ = std::max(owned_.x0 - margin, 0);
    hy0_ = std::max(owned_.y0 - margin, 0);
    hx1_ = std::min(owned_.x0 + owned_.side + margin, side_);
    hy1_ = std::min(owned_.y0 + owned_.side + margin, side_);
    hw_ = hx1_ - hx0_;
    surface_.assign(size_t(hw_) * size_t(hy1_ - hy0_), 0.0f);
#pragma omp parallel for schedule(dynamic, 8)
    for (int y = hy0_; y < hy1_; ++y)
      for (int x = hx0_; x < hx1_; ++x) surface_[index(x, y)] = surfaceAt(x, y);

    const int s = owned_.side;
    const size_t count = size_t(s) * size_t(s);
    out.colour.assign(count * 3, 0);
    out.normal.assign(count * 3, 0);
    for (std::vector<uint8_t>* g : {&out.roughness, &out.detail, &out.occlusion})
      g->assign(count, 0);
    for (std::vector<uint8_t>& g : out.layers) g.assign(count, 0);
    for (std::vector<uint8_t>& g : out.masks) g.assign(count, 0);
    out.heights.assign(count, 0.0f);
#pragma omp parallel for schedule(dynamic, 8)
    for (int k = 0; k < s; ++k) {
      const int y = owned_.y0 + s - 1 - k;  // output row 0 is the maximum-Y row
      for (int c = 0; c < s; ++c) shadeOwned(owned_.x0 + c, y, size_t(k) * s + c, dirs, out);
    }
    out.lowest = out.heights[0];
    out.highest = out.heights[0];
    for (float h : out.heights) {
      out.lowest = std::min(out.lowest, h);
      out.highest = std::max(out.highest, h);
    }
  }

 private:
  size_t index(int x, int y) const {
    return size_t(y - hy0_) * size_t(hw_) + size_t(x - hx0_);
  }

  float u(int x) const {
    return float(f_.window.x0 + x) / float(f_.window.fineN - 1);
  }
  float v(int y) const {
    return float(f_.window.y0 + y) / float(f_.window.fineN - 1);
  }

  // The export's height at a sample: the fine height plus the close-up relief along the normal,
  // with a footprint of two samples.
  float surfaceAt(int x, int y) const {
    float h = f_.height[size_t(y) * side_ + x] * texel_;
    const CloseupSettings& c = terrain_.closeup;
    if (c.closeupHeight > 0.0f) {
      const MaskSample s = world::sampleAt(f_, masks_, n_, terrain_.size, x, y);
      const Point3 n = world::normalAt(f_, x, y);
      const mat::LayerWeights lw = map_.sampleWeights(terrain_, s, u(x), v(y));
      h += closeupRelief(c, terrain_.size, mat::naturalWeights(lw), n, u(x), v(y), 2.0f * texel_) *
           n.z;
    }
    return h;
  }

  // Surface height at window cell (x, y), clamped to the world (and to the computed block).
  float surface(int x, int y) const {
    const int wx = std::clamp(f_.window.x0 + x, 0, f_.window.fineN - 1) - f_.window.x0;
    const int wy = std::clamp(f_.window.y0 + y, 0, f_.window.fineN - 1) - f_.window.y0;
    return surface_[index(std::clamp(wx, hx0_, hx1_ - 1), std::clamp(wy, hy0_, hy1_ - 1))];
  }

  void shadeOwned(int x, int y, size_t at, const std::vector<std::vector<tools::AoOffset>>& dirs,
                  WorldTileImages& out) const {
    const MaskSample s = world::sampleAt(f_, masks_, n_, terrain_.size, x, y);
    const Point3 n = world::normalAt(f_, x, y);
    const float su = u(x), sv = v(y);
    const mat::LayerWeights lw = map_.sampleWeights(terrain_, s, su, sv);
    const mat::Rgb c = map_.shadeSample(terrain_, s, lw, su, sv, fw_, n, 0);
    out.colour[at * 3 + 0] = unitToByte(linearToSrgb(c.b));
    out.colour[at * 3 + 1] = unitToByte(linearToSrgb(c.g));
    out.colour[at * 3 + 2] = unitToByte(linearToSrgb(c.r));
    out.roughness[at] =
        unitToByte(map_.shadeSample(terrain_, s, lw, su, sv, fw_, n, kRoughnessOutput).r);
    out.detail[at] = unitToByte(map_.shadeSample(terrain_, s, lw, su, sv, fw_, n, 15).r);
    for (int k = 0; k < mat::kMaterialLayerCount; ++k) out.layers[k][at] = unitToByte(lw.w[k]);
    const float values[9] = {s.slopeDegrees / 90.0f,
                             s.height,
                             s.wetness,
                             s.deposition,
                             s.river,
                             s.flow,
                             s.cavity,
                             s.ridges,
                             s.talus};
    for (int k = 0; k < 9; ++k) out.masks[k][at] = unitToByte(values[k]);

    const float h0 = surface(x, y);
    out.heights[at] = h0;
    const float dx = (surface(x + 1, y) - surface(x - 1, y)) / (2.0f * texel_);
    const float dy = (surface(x, y + 1) - surface(x, y - 1)) / (2.0f * texel_);
    geolume::io::normalPixel(dx, dy, &out.normal[at * 3]);
    float sum = 0.0f;
    for (const std::vector<tools::AoOffset>& d : dirs)
      sum += tools::horizonSine(d, h0, [&](size_t k) { return surface(x + d[k].dx, y + d[k].dy); });
    out.occlusion[at] = unitToByte(1.0f - sum / float(tools::kAoDirections));
  }

  const TerrainObject& terrain_;
  const TerrainMap& map_;
  world::WindowFields f_;
  WorldOwned owned_;
  int side_;
  float texel_;
  float fw_ = 0.02f;
  world::Normalisers n_;
  world::MaskWindow masks_;
  std::vector<float> surface_;
  int hx0_ = 0, hy0_ = 0, hx1_ = 0, hy1_ = 0, hw_ = 0;
};

class WorldTile : public WorldTileInterface {
 public:
  WorldTile() : WorldTileInterface(kWorldTileId, kWorldTileName) {}

  const std::vector<FPFunctionDef>& functions() const override {
    static const std::vector<FPFunctionDef> none;
    return none;
  }
  FPValue invoke(int, const std::vector<FPValue>&) override { return {}; }

  std::string refusal(INode* node, Texmap* map, int worldN) override {
    TerrainObject* t = withSettings(node);
    if (!t) return "the node holds no terrain";
    auto* m = dynamic_cast<TerrainMap*>(map);
    if (!m) return "no terrain material";
    Interval valid = Interval::Forever();
    m->Update(0, valid);
    if (m->hasSubMaps()) return "world builds take no layer maps (bitmap textures)";
    if (t->closeup.dispMap) return "world builds take no displacement map";
    if (worldN <= t->lastSettings.resolution)
      return "the world's samples must exceed the coarse grid (" +
             std::to_string(t->lastSettings.resolution) + ")";
    return {};
  }

  bool reach(INode* node, int worldN, WorldReach& out) override {
    TerrainObject* t = withSettings(node);
    if (!t) return false;
    out.coarseKey = solveKey(t->lastSettings);
    out.coarseResolution = t->lastSettings.resolution;
    out.size = t->size;
    out.deterministic = t->lastSettings.deterministic;
    out.refine = 2 * std::max(t->lastSettings.detailErosion, 0);
    out.blur = maskBlurRadius(worldN);
    out.cavity = world::cavityReach(worldN);
    out.talus = world::talusReach(worldN);
    const float texel = sampleSpacing(*t, worldN);
    const float reach = std::max(t->size * aoReachOf(*t), 2.0f * texel);
    out.occlusion = int(std::ceil(reach / texel)) + 1;
    return true;
  }

  bool refineWindow(INode* node, const WorldFieldArrays& coarse, const WorldWindow& w,
                    WorldFields& out) override {
    TerrainObject* t = withSettings(node);
    if (!t) return false;
    try {
      SolveSettings s = t->lastSettings;
      s.renderResolution = w.worldN;
      const CoarseFields c{coarse.n,         coarse.height,  coarse.waterSum, coarse.heightChange,
                           coarse.riverMask, coarse.dropFlow};
      SolveResult r;
      if (!refineWindowCpu(s, makeGenC(s, coarse.n), c, {w.worldN, w.x0, w.y0, w.side}, r))
        return false;
      out.height = std::move(r.height);
      out.waterSum = std::move(r.waterSum);
      out.heightChange = std::move(r.heightChange);
      out.riverMask = std::move(r.riverMask);
      out.dropFlow = std::move(r.dropFlow);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  WorldPartial partial(const WorldWindow& w, const WorldFieldArrays& f,
                       const WorldOwned& o) override {
    const world::Partial p =
        world::partialOf(windowFields(w, f), o.x0, o.y0, o.x0 + o.side, o.y0 + o.side);
    WorldPartial out;
    out.lowest = p.lowest;
    out.highest = p.highest;
    out.waterMax = p.waterMax;
    out.changeMax = p.changeMax;
    out.flowMax = p.flowMax;
    out.cavityHigh = uint64_t(p.cavityFixed >> 64);
    out.cavityLow = uint64_t(p.cavityFixed);
    return out;
  }

  bool textureTile(INode* node, Texmap* map, const WorldWindow& window,
                   const WorldFieldArrays& fields, const WorldOwned& owned,
                   const WorldTotals& totals, WorldTileImages& out) override {
    TerrainObject* t = withSettings(node);
    auto* m = dynamic_cast<TerrainMap*>(map);
    if (!t || !m) return false;
    try {
      Interval valid = Interval::Forever();
      m->Update(0, valid);
      TileShader(*t, *m, window, fields, owned, totals).run(out);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

 private:
  // The terrain's settings without a solve: the tiles bring the stored coarse solve.
  static TerrainObject* withSettings(INode* node) {
    TerrainObject* t = terrainOfNode(node);
    if (t) t->publishSettings(0);
    return t;
  }
};

WorldTile& worldTile() {
  static WorldTile tile;
  return tile;
}

struct WorldTileRegistrar {
  WorldTileRegistrar() { registerCoreInterface(&worldTile()); }
  ~WorldTileRegistrar() { unregisterCoreInterface(&worldTile()); }
};

const WorldTileRegistrar kRegistrar;

}  // namespace
