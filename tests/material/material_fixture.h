// Fixtures of the material tests: a terrain on a node whose viewport result is set by hand (no
// solve), so masks and slopes follow from a formula; a terrain material linked to it; the bake
// shade context at a point; and a small PNG written for a bitmap sub-map.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/bake_sc.h"
#include "host/hold.h"
#include "host/node.h"
#include "host/png_image.h"
#include "host/scene.h"
#include "material/terrain_map.h"
#include "material/terrain_map_params.h"
#include "terrain/terrain_object.h"

namespace mattest {

using HeightFn = std::function<float(int x, int y)>;  // cell units

// A terrain of n x n cells and side size whose heights are h(x, y), with no water, change or
// river unless given.
struct HandTerrain {
  TerrainObject* t = nullptr;
  INode* node = nullptr;

  HandTerrain(int n, const HeightFn& h, float size = 1000.0f, const char* name = "Hand") {
    t = new TerrainObject();
    node = theScene().CreateObjectNode(t, name);
    SolveResult& r = t->viewResult;
    r.resolution = n;
    const size_t count = static_cast<size_t>(n) * n;
    r.height.resize(count);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) r.height[static_cast<size_t>(y) * n + x] = h(x, y);
    r.waterSum.assign(count, 0.0f);
    r.heightChange.assign(count, 0.0f);
    r.riverMask.assign(count, 0.0f);
    r.dropFlow.assign(count, 0.0f);
    t->size = size;
    t->lastSettings.size = size;
    t->lastSettings.resolution = n;
    t->viewKey = 1;
    refresh();
  }
  // Masks and height range again after the result was edited.
  void refresh() {
    deriveMaskGrids(t->viewResult, t->size, t->viewMasks);
    t->lowestZ = t->viewMasks.lowestZ;
    t->highestZ = t->viewMasks.highestZ;
  }
  ~HandTerrain() {
    if (node) theScene().DeleteNode(node);
  }
  HandTerrain(const HandTerrain&) = delete;
  HandTerrain& operator=(const HandTerrain&) = delete;
};

// A terrain material linked to node, with the defaults unless changed.
inline TerrainMap* linkedMap(INode* node) {
  auto* map = new TerrainMap();
  map->pblock->SetValue(map_param::kTerrainNode, 0, node);
  return map;
}

// The map's colour at (u, v) through a bake shade context with derivative d.
inline AColor shadeAt(Texmap& map, float u, float v, float d = 1.0f / 1024.0f) {
  BakeSC sc(0, Point3(u, v, 0.0f), Point3(d, d, 0.0f));
  return map.EvalColor(sc);
}

// Writes 8-bit pixels (channels 1, 3 or 4) to a PNG file under the test's temporary folder.
inline std::string writeTestPng(const std::string& name, int w, int h, int channels,
                                const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!encodePng8(w, h, channels, pixels.data(), bytes, &error)) return {};
  const std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

// Neutral shading: no detail colour, height blend, darkening, highlights or edge noise, so a
// point's colour is its layers' colours mixed.
inline void neutralShading(TerrainMap& map) {
  using namespace map_param;
  IParamBlock2& b = *map.pblock;
  b.SetValue(kDetailColor, 0, 0.0f);
  b.SetValue(kHeightBlend, 0, 0.0f);
  b.SetValue(kWetDarken, 0, 0.0f);
  b.SetValue(kCavityDarken, 0, 0.0f);
  b.SetValue(kEdgeLighten, 0, 0.0f);
  b.SetValue(kNoiseBreak, 0, 0.0f);
}

}  // namespace mattest
