// The colour bake: every texel is the map's colour at that texel in 16 bits (linear, alpha
// dropped by the PNG output), row 0 at the terrain's maximum Y; resolutions are clamped; a file
// the host cannot write fails without leaving anything; the map's own output applies.
#include <gtest/gtest.h>

#include "common/bake_sc.h"
#include "tests/tools/tools_fixture.h"
#include "tools/colour_bake.h"

namespace {

using namespace toolstest;

class ColourBake : public ::testing::Test {
 protected:
  void SetUp() override {
    theScene().clear();
    useAtomicFileOutput();
  }
  cli::TempFolder tmp_{"bake"};
};

uint16_t word(float x) {
  const float c = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
  return uint16_t(c * 65535.0f + 0.5f);
}

// The file's 16-bit number of channel c at (x, y).
int wordAt(const FloatImage& im, int x, int y, int c) {
  return int(im.rgba[(size_t(y) * im.width + x) * 4 + c] * 65535.0f + 0.5f);
}

TEST_F(ColourBake, TexelsAreTheMapsColourIn16Bits) {
  ExportTerrain t;
  t.t->UpdateMesh(0);
  const struct { int asked, size, output; } cases[] = {{0, 16, 0}, {40, 40, 0}, {40, 40, 7}};
  for (const auto& c : cases) {
    t.map->pblock->SetValue(map_param::kOutput, 0, c.output);
    const fs::path file = tmp_.path() / ("bake" + std::to_string(c.asked) + ".png");
    ASSERT_TRUE(tools::bake(*t.map, c.asked, file.string(), 0));
    const FloatImage im = readImage(file);
    ASSERT_EQ(im.width, c.size);
    ASSERT_EQ(im.height, c.size);
    for (int i = 0; i < c.size; i += 3)
      for (int j = 0; j < c.size; j += 5) {
        BakeSC sc = BakeSC::texel(0, j, i, c.size);
        const AColor want = t.map->EvalColor(sc);
        EXPECT_EQ(wordAt(im, j, i, 0), word(want.r));
        EXPECT_EQ(wordAt(im, j, i, 1), word(want.g));
        EXPECT_EQ(wordAt(im, j, i, 2), word(want.b));
        EXPECT_EQ(wordAt(im, j, i, 3), 65535);
      }
    EXPECT_EQ(t.map->outputOverride, -1);
  }
}

TEST_F(ColourBake, MapWithoutItsTerrainBakesMidGrey) {
  auto* map = new TerrainMap();
  const fs::path file = tmp_.path() / "grey.png";
  ASSERT_TRUE(tools::bake(*map, 16, file.string(), 0));
  const FloatImage im = readImage(file);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(wordAt(im, 7, 9, c), 32768);
  delete map;
}

TEST_F(ColourBake, FilesTheHostCannotWrite) {
  ExportTerrain t;
  t.t->UpdateMesh(0);
  std::ofstream(tmp_.path() / "plain-file") << "x";
  for (const fs::path& file :
       {tmp_.path() / "bake.tga", tmp_.path() / "bake", tmp_.path() / "missing" / "bake.png",
        tmp_.path() / "plain-file" / "bake.png"}) {
    EXPECT_FALSE(tools::bake(*t.map, 16, file.string(), 0)) << file;
    EXPECT_FALSE(fs::exists(file)) << file;
  }
  EXPECT_EQ(cli::sortedNames(tmp_.path()), std::vector<std::string>{"plain-file"});
}

}  // namespace
