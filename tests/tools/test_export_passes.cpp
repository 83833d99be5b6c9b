// The export's per-texel rules and passes on hand-made fields: sizes by exportRes, file names,
// height codes, normal pixels, the occlusion's direction lists and horizon search, and the bake's
// resolution clamp and strip height.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "io/colour_encoding.h"
#include "io/export_names.h"
#include "tools/ambient_occlusion.h"
#include "tools/colour_bake.h"
#include "tools/height_field.h"
#include "tools/normal_map.h"
#include "tools/texture_export.h"

namespace {

TEST(ExportRules, Resolutions) {
  const struct {
    int exportRes, colour, grey;
  } cases[] = {{-3, 1024, 1024}, {0, 1024, 1024},  {1, 2048, 2048}, {2, 4096, 4096},
               {3, 8192, 8192},  {4, 16384, 8192}, {9, 16384, 8192}};
  for (const auto& c : cases) {
    EXPECT_EQ(tools::exportResolution(c.exportRes), c.colour) << c.exportRes;
    EXPECT_EQ(tools::greyResolution(c.exportRes), c.grey) << c.exportRes;
  }
}

TEST(ExportRules, Names) {
  const struct {
    const char *folder, *node, *prefix;
  } cases[] = {
      {"out", "Terrain", "out/Terrain_"},
      {"out/", "Terrain", "out/Terrain_"},
      {"C:/out", "my:rock 1", "C:/out/my_rock_1_"},
      {"out\\", "a*b?c", "out\\/a_b_c_"},
      {"/", "<>|\"", "/_____"},
  };
  for (const auto& c : cases) EXPECT_EQ(geolume::io::filePrefix(c.folder, c.node), c.prefix);
  EXPECT_EQ(geolume::io::sanitiseName("my:rock 1"), "my_rock_1");
}

TEST(ExportRules, HeightCodes) {
  const struct {
    float h, lowest, range;
    uint16_t code;
  } cases[] = {{0, 0, 1e-6f, 0},   {5, 0, 10, 32768},   {10, 0, 10, 65535},  {-1, 0, 10, 0},
               {11, 0, 10, 65535}, {2.5f, 2, 1, 32768}, {100, 100, 1e-6f, 0}};
  for (const auto& c : cases) EXPECT_EQ(tools::heightCode(c.h, c.lowest, c.range), c.code) << c.h;
}

TEST(ExportRules, NormalPixels) {
  const struct {
    float dx, dy;
    uint8_t b, g, r;
  } cases[] = {
      {0, 0, 255, 128, 128},
      {1, 0, 218, 128, 37},
      {0, -1, 218, 218, 128},
      {1000, 0, 128, 128, 0},
  };
  for (const auto& c : cases) {
    uint8_t bgr[3];
    tools::normalPixel(c.dx, c.dy, bgr);
    EXPECT_EQ(int(bgr[0]), c.b) << c.dx << "," << c.dy;
    EXPECT_EQ(int(bgr[1]), c.g) << c.dx << "," << c.dy;
    EXPECT_EQ(int(bgr[2]), c.r) << c.dx << "," << c.dy;
  }
}

// A g x g field from f(column, row), rows along +Y.
tools::HeightField field(int g, float (*f)(int, int)) {
  tools::HeightField h;
  h.g = g;
  h.height.resize(size_t(g) * g);
  for (int r = 0; r < g; ++r)
    for (int c = 0; c < g; ++c) h.height[size_t(r) * g + c] = f(c, r);
  return h;
}

TEST(ExportPasses, NormalMapOfARampFacesDownhillWithTopRowAtMaximumY) {
  // Height rises by one texel per row along +Y: dy = 1 everywhere inside, 0.5 on the edge rows.
  const int g = 8;
  const tools::HeightField h = field(g, [](int, int r) { return float(r); });
  std::vector<uint8_t> bgr(size_t(g) * g * 3);
  tools::fillNormalMap(h, 1.0f, bgr.data());
  uint8_t inside[3], edge[3];
  tools::normalPixel(0.0f, 1.0f, inside);
  tools::normalPixel(0.0f, 0.5f, edge);
  for (int i = 0; i < g; ++i)
    for (int c = 0; c < g; ++c) {
      const uint8_t* want = i == 0 || i == g - 1 ? edge : inside;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(bgr[(size_t(i) * g + c) * 3 + k], want[k]);
    }
}

TEST(ExportPasses, OcclusionDirections) {
  const auto dirs = tools::aoDirections(20.0f, 1.0f);
  ASSERT_EQ(dirs.size(), 12u);
  // Direction 0 at 0.13 rad: distances 1, 1.5, 2.25, 3.375, ... up to 20 (8 steps) give
  // (1,0), (1,0) dropped, (2,0), (3,0), (5,1), (8,1), (11,1), (17,2).
  const std::vector<std::pair<int, int>> want = {{1, 0}, {2, 0},  {3, 0}, {5, 1},
                                                 {8, 1}, {11, 1}, {17, 2}};
  std::vector<std::pair<int, int>> got;
  for (const tools::AoOffset& o : dirs[0]) got.push_back({o.dx, o.dy});
  EXPECT_EQ(got, want);
  for (const auto& d : dirs) {
    ASSERT_FALSE(d.empty());
    for (size_t k = 0; k < d.size(); ++k) {
      EXPECT_FLOAT_EQ(d[k].length, std::sqrt(float(d[k].dx * d[k].dx + d[k].dy * d[k].dy)));
      if (k > 0) {
        EXPECT_FALSE(d[k].dx == d[k - 1].dx && d[k].dy == d[k - 1].dy);
      }
    }
  }
  // Scene units: the same offsets at texel 2 have twice the length.
  const auto scaled = tools::aoDirections(40.0f, 2.0f);
  EXPECT_FLOAT_EQ(scaled[3][2].length, 2.0f * dirs[3][2].length);
}

TEST(ExportPasses, OcclusionOfFlatGroundAndOfAPit) {
  const int g = 33;
  std::vector<uint8_t> grey(size_t(g) * g);
  tools::fillAmbientOcclusion(field(g, [](int, int) { return 3.0f; }), 8.0f, 1.0f, grey.data());
  for (uint8_t v : grey) EXPECT_EQ(v, 255);
  // A pit in the middle of a plane: every direction sees the rim one texel away at height 1.
  const tools::HeightField pit =
      field(g, [](int c, int r) { return c == 16 && r == 16 ? -1.0f : 0.0f; });
  tools::fillAmbientOcclusion(pit, 8.0f, 1.0f, grey.data());
  float sum = 0.0f;
  for (const auto& d : tools::aoDirections(8.0f, 1.0f)) {
    const auto at = [&](size_t k) { return pit.height[size_t(16 + d[k].dy) * g + 16 + d[k].dx]; };
    sum += tools::horizonSine(d, -1.0f, at);
  }
  EXPECT_GT(sum, 0.0f);
  EXPECT_EQ(grey[size_t(g - 1 - 16) * g + 16], geolume::io::unitToByte(1.0f - sum / 12.0f));
  EXPECT_EQ(grey[0], 255);
}

TEST(ExportPasses, OcclusionIsTheClampedSearchInsideAndAtTheEdges) {
  // Rough ground: every texel's value follows the clamped search written out here.
  const int g = 40;
  const tools::HeightField f = field(g, [](int c, int r) {
    return std::sin(float(c) * 1.7f) * 3.0f + std::cos(float(r * r) * 0.37f) * 2.0f;
  });
  const float reach = 12.0f, texel = 1.0f;
  std::vector<uint8_t> grey(size_t(g) * g);
  tools::fillAmbientOcclusion(f, reach, texel, grey.data());
  const auto dirs = tools::aoDirections(reach, texel);
  for (int i = 0; i < g; ++i)
    for (int c = 0; c < g; ++c) {
      const int b = g - 1 - i;
      float sum = 0.0f;
      for (const auto& d : dirs)
        sum += tools::horizonSine(d, f.height[size_t(b) * g + c], [&](size_t k) {
          const int y = std::clamp(b + d[k].dy, 0, g - 1), x = std::clamp(c + d[k].dx, 0, g - 1);
          return f.height[size_t(y) * g + x];
        });
      ASSERT_EQ(grey[size_t(i) * g + c], geolume::io::unitToByte(1.0f - sum / 12.0f))
          << "row " << i << " column " << c;
    }
}

TEST(BakeRules, ResolutionAndStrips) {
  const struct {
    int asked, size, rows, strips;
  } cases[] = {{0, 16, 16, 1},        {8, 16, 16, 1},          {1024, 1024, 1024, 1},
               {4096, 4096, 1024, 4}, {16384, 16384, 256, 64}, {99999, 16384, 256, 64}};
  for (const auto& c : cases) {
    const int s = tools::bakeResolution(c.asked);
    EXPECT_EQ(s, c.size) << c.asked;
    EXPECT_EQ(tools::bakeStripRows(s), c.rows) << c.asked;
    EXPECT_EQ((s + c.rows - 1) / c.rows, c.strips) << c.asked;
    EXPECT_LE(size_t(c.rows) * s, size_t(tools::kBakeStripPixels));
  }
}

}  // namespace
