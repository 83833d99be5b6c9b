// EvalColor from many threads at once: once the map is updated, a grid shaded in parallel equals
// the serial pass bit for bit, for colour, roughness and a mask output, with a bitmap sub-map and
// triplanar projection in play.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <memory>
#include <vector>

#include "host/bitmap_tex.h"
#include "material_fixture.h"
#include "terrain/terrain_params.h"

namespace {

using namespace map_param;

TEST(ParallelShading, ParallelGridEqualsSerialBitForBit) {
  theScene().clear();
  auto* terrain = new TerrainObject();
  IParamBlock2* tb = terrain->pblock;
  tb->SetValue(terrain_param::kResolution, 0, 65);
  tb->SetValue(terrain_param::kErosionIters, 0, 10);
  tb->SetValue(terrain_param::kDroplets, 0, 10);
  tb->SetValue(terrain_param::kUseGpu, 0, 0);
  tb->SetValue(terrain_param::kDetailStyle, 0, 5);
  INode* node = theScene().CreateObjectNode(terrain, "Terrain");
  terrain->BuildMesh(0);
  std::unique_ptr<TerrainMap> map(mattest::linkedMap(node));
  const std::string png = mattest::writeTestPng(
      "par.png", 2, 2, 3, {200, 10, 10, 10, 200, 10, 10, 10, 200, 90, 90, 90});
  auto* bitmap = new BitmapTex();
  ASSERT_TRUE(bitmap->SetMapName(png));
  map->SetSubTexmap(1, bitmap);  // rock, triplanar on cliffs
  Interval valid;
  map->Update(0, valid);

  const int s = 96;
  for (int output : {0, kRoughnessOutput, 15}) {
    map->outputOverride = output;
    std::vector<AColor> serial(s * s), parallel(s * s);
    for (int i = 0; i < s; ++i)
      for (int j = 0; j < s; ++j) {
        BakeSC sc = BakeSC::texel(0, j, i, s);
        serial[i * s + j] = map->EvalColor(sc);
      }
#pragma omp parallel for schedule(dynamic, 1) num_threads(4)
    for (int i = 0; i < s; ++i)
      for (int j = 0; j < s; ++j) {
        BakeSC sc = BakeSC::texel(0, j, i, s);
        parallel[i * s + j] = map->EvalColor(sc);
      }
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(AColor)), 0)
        << "output " << output;
    // The grid is not uniform: the test shades something.
    EXPECT_NE(serial.front(), serial[s * s / 2 + s / 3]) << "output " << output;
  }
  map.reset();
  theScene().clear();
}

}  // namespace
