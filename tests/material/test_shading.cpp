// The material's shading through its host entry (EvalColor with a bake shade context) on hand-made
// terrains, and the per-point formulas directly: the cap, no terrain, every kind of output value,
// the height-blend band, roughness on wet ground, strata bands, bitmap sub-maps at two tile sizes
// and triplanar projection on a cliff against planar on flat ground.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "host/bitmap_tex.h"
#include "material/layer_shading.h"
#include "material_fixture.h"

namespace {

using namespace mat;
using namespace map_param;
using mattest::HandTerrain;
using mattest::shadeAt;

class Shading : public ::testing::Test {
 protected:
  void SetUp() override { theScene().clear(); }
  void TearDown() override { theScene().clear(); }
};

void expectColor(const AColor& got, float r, float g, float b, const std::string& what,
                 float tol = 1e-6f) {
  EXPECT_NEAR(got.r, r, tol) << what;
  EXPECT_NEAR(got.g, g, tol) << what;
  EXPECT_NEAR(got.b, b, tol) << what;
  EXPECT_EQ(got.a, 1.0f) << what;
}

TEST_F(Shading, CapGetsDarkenedRockInColourAndBlackForMasks) {
  HandTerrain flat(9, [](int, int) { return 0.0f; });
  std::unique_ptr<TerrainMap> map(mattest::linkedMap(flat.node));
  map->pblock->SetValue(kRockColor, 0, Color{0.4f, 0.6f, 0.8f});
  const struct {
    int output;
    bool colour;
  } cases[] = {{0, true},   {101, true}, {1, false},  {6, false},  {15, false},
               {16, false}, {23, false}, {60, false}, {100, false}};
  for (const auto& c : cases) {
    map->outputOverride = c.output;
    const AColor got = shadeAt(*map, -1.0f, -1.0f);
    const std::string what = "output " + std::to_string(c.output);
    if (c.colour)
      expectColor(got, 0.4f * 0.55f, 0.6f * 0.5f, 0.8f * 0.45f, what);
    else
      expectColor(got, 0.0f, 0.0f, 0.0f, what);
  }
}

TEST_F(Shading, WithoutATerrainEveryOutputIsMidGrey) {
  std::unique_ptr<TerrainMap> unlinked(new TerrainMap());
  HandTerrain* gone = new HandTerrain(9, [](int, int) { return 1.0f; });
  std::unique_ptr<TerrainMap> orphan(mattest::linkedMap(gone->node));
  delete gone;  // the linked node is gone: its handle resolves to nothing
  std::vector<int> outputs;
  for (int o = 0; o <= 23; ++o) outputs.push_back(o);
  outputs.insert(outputs.end(), {100, 150});
  for (TerrainMap* map : {unlinked.get(), orphan.get()})
    for (int o : outputs) {
      map->outputOverride = o;
      for (float u : {0.0f, 0.3f, 1.0f})
        expectColor(shadeAt(*map, u, 0.6f), 0.5f, 0.5f, 0.5f, "output " + std::to_string(o));
    }
}

TEST_F(Shading, OutputValuesPastTheListedOnes) {
  HandTerrain t(9, [](int x, int y) { return 0.3f * x + 0.1f * y; });
  // Paint layer 8 at 200 and layer 1 at 40 everywhere.
  t.t->paintResolution = 4;
  t.t->paintTexels.assign(4 * 4 * 8, 0);
  for (int i = 0; i < 16; ++i) {
    t.t->paintTexels[i * 8 + 7] = 200;
    t.t->paintTexels[i * 8 + 0] = 40;
  }
  std::unique_ptr<TerrainMap> map(mattest::linkedMap(t.node));
  const float u = 0.37f, v = 0.58f;
  map->outputOverride = 0;
  const AColor colour = shadeAt(*map, u, v);
  map->outputOverride = 16;
  EXPECT_FLOAT_EQ(shadeAt(*map, u, v).r, 40.0f / 255.0f);
  for (int o : {23, 24, 61, 99}) {
    map->outputOverride = o;
    expectColor(shadeAt(*map, u, v), 200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f,
                "output " + std::to_string(o));
  }
  for (int o : {101, 250}) {
    map->outputOverride = o;
    const AColor c = shadeAt(*map, u, v);
    EXPECT_EQ(c, colour) << "output " << o;
  }
  // The drop-down's own value applies when nothing is forced.
  map->outputOverride = -1;
  map->pblock->SetValue(kOutput, 0, 7);
  MaskSample s;
  ASSERT_TRUE(sampleMasks(t.t->query(), u, v, s));
  expectColor(shadeAt(*map, u, v), s.height, s.height, s.height, "height mask");
  map->pblock->SetValue(kOutput, 0, 6);
  expectColor(shadeAt(*map, u, v), s.slopeDegrees / 90.0f, s.slopeDegrees / 90.0f,
              s.slopeDegrees / 90.0f, "slope mask");
}

TEST_F(Shading, MaskOutputsAreTheAutoWeightsBeforeHeightBlend) {
  HandTerrain t(17, [](int x, int) { return 0.75f * x; });  // about 37 degrees: rock and grass
  std::unique_ptr<TerrainMap> map(mattest::linkedMap(t.node));
  map->pblock->SetValue(kHeightBlend, 0, 1.0f);
  Interval valid;
  map->Update(0, valid);
  LayerWeights lw;
  float wet;
  MaskSample s;
  ASSERT_TRUE(map->layerWeights(t.t, 0.5f, 0.5f, lw, wet, s));
  ASSERT_GT(lw.w[kRock], 0.05f);
  ASSERT_GT(lw.w[kGrass], 0.05f);
  for (int o = 1; o <= 5; ++o) {
    map->outputOverride = o;
    EXPECT_FLOAT_EQ(shadeAt(*map, 0.5f, 0.5f).g, lw.w[o - 1]) << o;
  }
}

TEST(HeightBlend, OnlyLayersWithinTheBandSurvive) {
  struct Case {
    const char* what;
    float blend;
    float w[2], h[2];
    float want[2];
  };
  // Two layers at equal weight: the higher one wins outright at full blend when its lead is
  // beyond the 0.05 band, both survive inside it; blend 0 changes nothing.
  const Case cases[] = {
      {"no blend", 0.0f, {0.5f, 0.5f}, {0.9f, 0.1f}, {0.5f, 0.5f}},
      {"lead beyond the band", 1.0f, {0.5f, 0.5f}, {0.6f, 0.5f}, {1.0f, 0.0f}},
      {"lead inside the band",
       1.0f,
       {0.5f, 0.5f},
       {0.52f, 0.5f},
       {0.05f / 0.086f, 0.036f / 0.086f}},
  };
  for (const Case& c : cases) {
    LayerWeights lw;
    float h[kLayerCount] = {};
    lw.w[kGrass] = c.w[0];
    lw.w[kRock] = c.w[1];
    h[kGrass] = c.h[0];
    h[kRock] = c.h[1];
    applyHeightBlend(lw, h, c.blend);
    // Scores are (h - 0.5)·0.7 + w; survivors keep score - (best - 0.05), normalised.
    EXPECT_NEAR(lw.w[kGrass], c.want[0], 1e-5f) << c.what;
    EXPECT_NEAR(lw.w[kRock], c.want[1], 1e-5f) << c.what;
  }
  // A layer below the visible weight is dropped, and the depth at blend b is 0.36 - 0.31 b.
  LayerWeights lw;
  float h[kLayerCount] = {};
  lw.w[kGrass] = 0.99995f;
  lw.w[kSand] = 0.00005f;
  applyHeightBlend(lw, h, 0.5f);
  EXPECT_EQ(lw.w[kSand], 0.0f);
  EXPECT_FLOAT_EQ(lw.w[kGrass], 1.0f);
}

TEST(Roughness, WetGroundIsSmootherByAThird) {
  Rgb colour[kLayerCount];
  colour[kGrass] = {0.2f, 0.3f, 0.1f};
  colour[kRock] = {0.5f, 0.5f, 0.5f};
  LayerWeights lw;
  lw.w[kGrass] = 0.7f;
  lw.w[kRock] = 0.3f;
  MaskSample dry, wet;
  wet.wetness = 1.0f / 1.2f;
  const float d = roughnessOf(lw, colour, dry);
  EXPECT_NEAR(roughnessOf(lw, colour, wet), d * 0.65f, 1e-6f);
  wet.wetness = 1.0f;
  EXPECT_NEAR(roughnessOf(lw, colour, wet), d * 0.65f, 1e-6f);
  // Crevices add up to 0.08, capped at 1.
  MaskSample deep;
  deep.cavity = 1.0f;
  EXPECT_NEAR(roughnessOf(lw, colour, deep), std::min(d + 0.08f, 1.0f), 1e-6f);
  const float want =
      ((1.0f - 0.2f) * 0.2f + 0.9f) * 0.7f * 0.88f + ((1.0f - 0.5f) * 0.2f + 0.9f) * 0.3f * 0.72f;
  EXPECT_NEAR(d, want, 1e-6f);
}

TEST_F(Shading, RoughnessOutputOnAWetTerrain) {
  // Flat and uniformly wet: wetness 1 everywhere, grass only.
  HandTerrain dry(
      9, [](int, int) { return 0.0f; }, 1000.0f, "Dry");
  HandTerrain wet(
      9, [](int, int) { return 0.0f; }, 1000.0f, "Wet");
  wet.t->viewResult.waterSum.assign(81, 2.0f);
  wet.refresh();
  std::unique_ptr<TerrainMap> dryMap(mattest::linkedMap(dry.node));
  std::unique_ptr<TerrainMap> wetMap(mattest::linkedMap(wet.node));
  dryMap->outputOverride = wetMap->outputOverride = kRoughnessOutput;
  for (float u : {0.2f, 0.5f, 0.9f}) {
    const AColor d = shadeAt(*dryMap, u, 0.4f), w = shadeAt(*wetMap, u, 0.4f);
    EXPECT_NEAR(w.r, d.r * 0.65f, 1e-6f);
    EXPECT_EQ(w.r, w.g);
    EXPECT_GT(d.r, 0.5f);
    EXPECT_LE(d.r, 1.0f);
  }
}

// Sign changes of the rock colour's red channel about its value at a = 0.5 over heights 0..1.
int strataCrossings(const ShadingRules& r, const TerrainLook& t, float u, float v) {
  MaskSample s;
  const float k = r.strataContrast;
  const float q1 = breakupFbm(3.1f + t.size * u / 420.0f, t.size * v / 420.0f);
  const float q2 = breakupFbm(t.size * u / 23.0f, 7.0f + t.size * v / 23.0f);
  const float base = r.colour[kRock].r * (q1 * 0.3f + 0.78f + q2 * 0.14f);
  const float mid = base * (1.0f - 0.125f * k) + 0.125f * k * kStrataTint.r;
  int crossings = 0;
  float last = 0.0f;
  for (int i = 0; i <= 20000; ++i) {
    s.height = float(i) / 20000.0f;
    const float d = proceduralColour(kRock, r, t, u, v, s).r - mid;
    if (i > 0 && ((d > 0) != (last > 0)) && std::fabs(d) > 1e-7f) ++crossings;
    if (std::fabs(d) > 1e-7f) last = d;
  }
  return crossings;
}

TEST(Strata, BandCountAndContrast) {
  ShadingRules r;
  r.colour[kRock] = {0.34f, 0.31f, 0.28f};
  TerrainLook t;
  // a = sin(0.37p + 1.3)·sin(p)/2 + 1/2 crosses 1/2 twice per band for sin(p) and 0.74 times per
  // band for the slow factor: about 2.74 crossings per band over the height range.
  for (int bands : {5, 12, 40}) {
    r.strataBands = bands;
    const int n = strataCrossings(r, t, 0.31f, 0.47f);
    EXPECT_NEAR(n, 2.74 * bands, 3.0) << bands;
  }
  // Contrast scales the swing of the bands; 0 removes them, and so do 0 bands.
  auto swing = [&](float contrast, int bands) {
    r.strataContrast = contrast;
    r.strataBands = bands;
    float lo = 1e9f, hi = -1e9f;
    MaskSample s;
    for (int i = 0; i <= 2000; ++i) {
      s.height = float(i) / 2000.0f;
      const float c = proceduralColour(kRock, r, t, 0.31f, 0.47f, s).r;
      lo = std::min(lo, c);
      hi = std::max(hi, c);
    }
    return hi - lo;
  };
  EXPECT_EQ(swing(0.0f, 40), 0.0f);
  EXPECT_EQ(swing(0.7f, 0), 0.0f);
  const float low = swing(0.2f, 40), high = swing(0.6f, 40);
  EXPECT_GT(low, 0.01f);
  EXPECT_GT(high, 2.0f * low);
  // Wet rock is darker, by up to 45 percent.
  r.strataContrast = 0.35f;
  r.strataBands = 40;
  MaskSample dry, soaked;
  soaked.wetness = 1.0f;
  EXPECT_NEAR(proceduralColour(kRock, r, t, 0.3f, 0.3f, soaked).g,
              proceduralColour(kRock, r, t, 0.3f, 0.3f, dry).g * 0.55f, 1e-6f);
}

TEST(DryGrass, HighGrassTurnsDry) {
  ShadingRules r;
  r.colour[kGrass] = {0.2f, 0.27f, 0.1f};
  TerrainLook t;
  MaskSample low, high;
  high.height = 1.0f;
  const Rgb a = proceduralColour(kGrass, r, t, 0.4f, 0.4f, low);
  const Rgb b = proceduralColour(kGrass, r, t, 0.4f, 0.4f, high);
  // Dry grass is redder than the green swatch.
  EXPECT_GT(b.r / b.g, a.r / a.g);
}

// A bitmap sub-map on the grass layer of a flat terrain: the colour is the map's at the tiled UVW.
TEST_F(Shading, SubMapAtTwoTileSizes) {
  const std::string png = mattest::writeTestPng("red_blue.png", 2, 1, 3, {255, 0, 0, 0, 0, 255});
  ASSERT_FALSE(png.empty());
  HandTerrain flat(9, [](int, int) { return 0.0f; });
  std::unique_ptr<TerrainMap> map(mattest::linkedMap(flat.node));
  mattest::neutralShading(*map);
  map->pblock->SetValue(kTriplanar, 0, 0);
  auto* bitmap = new BitmapTex();
  ASSERT_TRUE(bitmap->SetMapName(png));
  map->SetSubTexmap(0, bitmap);
  EXPECT_EQ(map->GetSubTexmap(0), bitmap);
  const struct {
    float tile, u;
    float r, b;
  } cases[] = {
      {1000.0f, 0.25f, 1.0f, 0.0f},  // one repeat: the left texel's centre
      {1000.0f, 0.75f, 0.0f, 1.0f},  // the right texel's centre
      {500.0f, 0.125f, 1.0f, 0.0f},  // two repeats: the same texels at half the distance
      {500.0f, 0.375f, 0.0f, 1.0f}, {500.0f, 0.25f, 0.5f, 0.5f},  // between the two texel centres
      {500.0f, 0.5f, 0.5f, 0.5f},  // at the seam: wrapped between the last and first texel
  };
  for (const auto& c : cases) {
    map->pblock->SetValue(kGrassTile, 0, c.tile);
    const std::string what = "tile " + std::to_string(c.tile) + " u " + std::to_string(c.u);
    expectColor(shadeAt(*map, c.u, 0.5f), c.r, 0.0f, c.b, what, 1e-5f);
  }
  // A layer with a map is not tinted by its swatch; EvalMono is the mean.
  map->pblock->SetValue(kGrassTile, 0, 1000.0f);
  const AColor before = shadeAt(*map, 0.25f, 0.5f);
  map->pblock->SetValue(kGrassColor, 0, Color{0.9f, 0.9f, 0.1f});
  EXPECT_EQ(shadeAt(*map, 0.25f, 0.5f), before);
  BakeSC sc(0, Point3(0.25f, 0.5f, 0.0f), Point3(1.0f / 1024, 1.0f / 1024, 0.0f));
  EXPECT_FLOAT_EQ(map->EvalMono(sc), (before.r + before.g + before.b) / 3.0f);
  // Without map evaluation the procedural colour is used again.
  sc.state.doMaps = false;
  EXPECT_NE(map->EvalColor(sc), before);
}

TEST_F(Shading, TriplanarOnACliffPlanarOnFlatGround) {
  // 2 x 2 texels of distinct colours so that each projection's coordinates show.
  const std::string png =
      mattest::writeTestPng("quad.png", 2, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0});
  ASSERT_FALSE(png.empty());
  HandTerrain flat(
      17, [](int, int) { return 0.0f; }, 1000.0f, "Flat");
  HandTerrain cliff(
      17, [](int x, int) { return 20.0f * x; }, 1000.0f, "Cliff");
  auto* bitmap = new BitmapTex();
  ASSERT_TRUE(bitmap->SetMapName(png));
  std::unique_ptr<TerrainMap> onFlat(mattest::linkedMap(flat.node));
  std::unique_ptr<TerrainMap> onCliff(mattest::linkedMap(cliff.node));
  for (TerrainMap* m : {onFlat.get(), onCliff.get()}) {
    mattest::neutralShading(*m);
    m->SetSubTexmap(0, bitmap);  // grass
    m->SetSubTexmap(1, bitmap);  // rock
    m->pblock->SetValue(kGrassTile, 0, 1000.0f);
    m->pblock->SetValue(kRockTile, 0, 400.0f);
  }
  const float uv[][2] = {{0.3f, 0.2f}, {0.55f, 0.8f}, {0.71f, 0.43f}};
  for (const auto& p : uv) {
    // Flat ground: the top projection alone, the same as planar.
    onFlat->pblock->SetValue(kTriplanar, 0, 1);
    const AColor tri = shadeAt(*onFlat, p[0], p[1]);
    onFlat->pblock->SetValue(kTriplanar, 0, 0);
    EXPECT_EQ(shadeAt(*onFlat, p[0], p[1]), tri);
    const AColor top = bitmap->sample(p[0], p[1]);
    expectColor(tri, top.r, top.g, top.b, "flat", 1e-5f);

    // The cliff faces -X: the projection facing X alone, at (rep·v, height in tiles).
    const float rep = 1000.0f / 400.0f;
    const float heightInTiles = 20.0f * 16.0f * p[0] * (1000.0f / 16.0f) / 400.0f;
    onCliff->pblock->SetValue(kTriplanar, 0, 1);
    const AColor side = shadeAt(*onCliff, p[0], p[1]);
    const AColor want = bitmap->sample(rep * p[1], heightInTiles);
    expectColor(side, want.r, want.g, want.b, "cliff", 1e-4f);
    onCliff->pblock->SetValue(kTriplanar, 0, 0);
    const AColor planar = bitmap->sample(rep * p[0], rep * p[1]);
    expectColor(shadeAt(*onCliff, p[0], p[1]), planar.r, planar.g, planar.b, "cliff planar", 1e-5f);
  }
}

TEST_F(Shading, WetCreviceAndRidgeTerms) {
  LayerWeights lw;
  lw.w[kGrass] = 0.6f;
  lw.w[kSnow] = 0.4f;
  Rgb colour[kLayerCount];
  colour[kGrass] = {0.2f, 0.3f, 0.1f};
  colour[kSnow] = {0.9f, 0.9f, 0.9f};
  ShadingRules r;
  r.wetDarken = 1.0f;
  r.cavityDarken = 1.0f;
  r.edgeLighten = 1.0f;
  MaskSample s;
  s.wetness = 0.5f;
  s.cavity = 0.25f;
  s.ridges = 0.5f;
  const Rgb c = finishColour(lw, colour, r, s);
  const float m = 1.0f - 0.6f * 0.5f * 0.6f, n = 1.0f - 0.7f * 0.25f, e = 0.35f * 0.5f;
  const float mixed = 0.6f * 0.2f + 0.4f * 0.9f;
  EXPECT_NEAR(c.r, (1.0f - m * n * mixed) * e + m * n * mixed, 1e-6f);
}

}  // namespace
