// EvalColor of the terrain material: the cap colour, the grey of a single mask, or the full
// layer shading (colour or roughness) of the point. Reads only MapSettings and the terrain, so
// render and pass threads may call it at once after the map was updated on the main thread.
#include <cassert>

#include "host/shade_context.h"
#include "material/layer_map_sample.h"
#include "material/terrain_map.h"
#include "terrain/terrain_object.h"

namespace {

AColor grey(float g) {
  return {g, g, g, 1.0f};
}

}  // namespace

bool TerrainMap::colourOutput(int output) {
  return output < 1 || output > kRoughnessOutput;
}

mat::TerrainLook TerrainMap::lookOf(const TerrainObject& t) {
  mat::TerrainLook look;
  look.size = t.size;
  look.height = t.lastSettings.height;
  look.terraceTilt = t.lastSettings.terraceTilt;
  look.terraceDir = t.lastSettings.terraceDir;
  look.detailStyle = t.closeup.detailStyle;
  look.detailSeed = t.closeup.detailSeed;
  look.closeupSize = t.closeup.closeupSize;
  return look;
}

AColor TerrainMap::EvalColor(ShadeContext& sc) {
  Interval valid = Interval::Forever();
  Update(sc.CurTime(), valid);
  const Point3 uvw = sc.UVW(MappingChannel());
  const float u = uvw.x, v = uvw.y;
  TerrainObject* terrain = findTerrain(sc);
  const int output = outputOverride >= 0 ? outputOverride : settings_.output;

  // The cap and skirt carry UV (-1, -1).
  if (u < -0.5f) {
    if (!colourOutput(output)) return {0.0f, 0.0f, 0.0f, 1.0f};
    const Color& rock = settings_.material[mat::kRock].colour;
    return {rock.r * 0.55f, rock.g * 0.5f, rock.b * 0.45f, 1.0f};
  }

  // One source for every query of the point: masks, normal and height.
  if (!terrain) return grey(0.5f);
  const TerrainQuery query = terrain->query();
  const SampleSource source = selectSource(query);
  MaskSample s;
  if (!sampleMasks(source, query.size, query.paint, u, v, s)) return grey(0.5f);
  const mat::LayerWeights lw = mat::layerWeightsOf(rules_, s, terrain->size, u, v);
  if (output >= 1 && output <= 5) return grey(lw.w[output - 1]);
  if (output >= 16 && output < kRoughnessOutput)
    return grey(s.painted[(output - 16 < 7 ? output - 16 : 7)]);

  const mat::TerrainLook look = lookOf(*terrain);
  const Point3 duvw = sc.UVWDerivative(MappingChannel());
  mat::ShadePoint p;
  p.u = u;
  p.v = v;
  p.fw = mat::filterWidthOf(look.size, duvw.x, duvw.y);
  p.evalMaps = sc.state.doMaps;
  if (look.detailStyle == mat::kStyleErodedStreaks) {
    const Point3 n = gridNormal(source, u, v);
    p.nx = n.x;
    p.ny = n.y;
  }

  if (output >= 6 && output <= 15) {
    float c = 0.0f;
    switch (output) {
      case 6:
        c = s.slopeDegrees / 90.0f;
        break;
      case 7:
        c = s.height;
        break;
      case 8:
        c = s.wetness;
        break;
      case 9:
        c = s.deposition;
        break;
      case 10:
        c = s.river;
        break;
      case 11:
        c = s.flow;
        break;
      case 12:
        c = s.cavity;
        break;
      case 13:
        c = s.ridges;
        break;
      case 14:
        c = s.talus;
        break;
      default:
        c = mat::closeupOutput(look, p, lw);
        break;
    }
    return grey(mat::clamp01(c));
  }

  const bool triplanar = settings_.triplanar != 0;
  auto sampleMap = [&](int i) {
    const LayerLook& l = i < mat::kMaterialLayerCount
                             ? settings_.material[i]
                             : settings_.painted[i - mat::kMaterialLayerCount];
    const AColor c = sampleLayerMap(l.map, l.tile, sc, u, v, duvw, source, look.size, triplanar);
    return mat::Rgb{c.r, c.g, c.b};
  };
  const mat::Rgb c =
      mat::shadeLayers(shading_, look, p, lw, s, output == kRoughnessOutput, sampleMap);
  return {c.r, c.g, c.b, 1.0f};
}

mat::LayerWeights TerrainMap::sampleWeights(const TerrainObject& terrain, const MaskSample& s,
                                            float u, float v) const {
  return mat::layerWeightsOf(rules_, s, terrain.size, u, v);
}

mat::Rgb TerrainMap::shadeSample(const TerrainObject& terrain, const MaskSample& s,
                                 const mat::LayerWeights& lw, float u, float v, float fw,
                                 const Point3& n, int output) const {
  const mat::TerrainLook look = lookOf(terrain);
  mat::ShadePoint p;
  p.u = u;
  p.v = v;
  p.fw = fw;
  if (look.detailStyle == mat::kStyleErodedStreaks) {
    p.nx = n.x;
    p.ny = n.y;
  }
  if (output == 15) {
    const float c = mat::clamp01(mat::closeupOutput(look, p, lw));
    return {c, c, c};
  }
  // Only maps without sub-maps shade samples, so no layer asks for its map's colour.
  const auto noMap = [](int) {
    assert(false && "shadeSample on a layer with a sub-map");
    return mat::Rgb{0.5f, 0.5f, 0.5f};
  };
  return mat::shadeLayers(shading_, look, p, lw, s, output == kRoughnessOutput, noMap);
}

bool TerrainMap::hasSubMaps() const {
  for (const LayerLook& l : settings_.material)
    if (l.map) return true;
  for (const LayerLook& l : settings_.painted)
    if (l.map) return true;
  return false;
}
