// Layer weights from mask samples: they always sum to 1, and the rules' cases that catch faults:
// the hard rock step, snow above the line but too steep, sand without deposits, painted layers
// with and without a look of their own, and a terrain never solved.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "material/layer_weights.h"
#include "material_fixture.h"

namespace {

using namespace mat;

float sumOf(const LayerWeights& lw) {
  float s = 0.0f;
  for (float w : lw.w) s += w;
  return s;
}

// Crisp rules: no edge noise.
LayerRules crisp() {
  LayerRules r;
  r.noiseBreak = 0.0f;
  return r;
}

TEST(ValueNoise, CornerValuesOnTheLatticeInRangeBetween) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> pos(-3000.0f, 3000.0f);
  for (int i = 0; i < 20000; ++i) {
    const float v = valueNoise2(pos(rng), pos(rng));
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
  // Between two lattice points the noise runs between their values (smoothstep blend).
  for (int x = -2; x < 3; ++x) {
    const float a = valueNoise2(float(x), 4.0f), b = valueNoise2(float(x + 1), 4.0f);
    const float mid = valueNoise2(float(x) + 0.5f, 4.0f);
    EXPECT_NEAR(mid, 0.5f * (a + b), 1e-6f);
    EXPECT_NEAR(valueNoise2(float(x) + 1e-4f, 4.0f), a, 1e-4f);
  }
  const float f = breakupFbm(0.3f, 0.7f);
  EXPECT_FLOAT_EQ(f, valueNoise2(0.69f, 1.61f) * 0.3f + valueNoise2(0.3f, 0.7f) * 0.5f +
                         valueNoise2(1.53f, 3.57f) * 0.2f);
}

TEST(LayerWeights, SumToOneOverManySamples) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> slope(0.0f, 90.0f);
  for (int i = 0; i < 5000; ++i) {
    MaskSample s;
    s.slopeDegrees = slope(rng);
    s.height = unit(rng);
    s.wetness = unit(rng);
    s.deposition = i % 3 == 0 ? 0.0f : unit(rng);
    s.river = i % 4 == 0 ? 0.0f : unit(rng);
    s.flow = unit(rng);
    s.ridges = unit(rng);
    for (float& p : s.painted) p = i % 2 ? 0.0f : unit(rng);
    LayerRules r;
    r.noiseBreak = unit(rng);
    r.sandAmount = 5.0f * unit(rng);
    for (bool& own : r.ownLook) own = unit(rng) < 0.5f;
    const LayerWeights lw = layerWeightsOf(r, s, 1000.0f, unit(rng), unit(rng));
    ASSERT_NEAR(sumOf(lw), 1.0f, 2e-5f) << i;
    for (float w : lw.w) ASSERT_GE(w, 0.0f);
  }
}

TEST(LayerWeights, RuleCases) {
  struct Case {
    const char* what;
    float slope, height, deposition;
    float rockStart, rockEnd, sandAmount;
    int layer;
    float want;
  };
  const Case cases[] = {
      {"hard rock step below", 29.99f, 0.1f, 0.0f, 30.0f, 30.0f, 1.0f, kRock, 0.0f},
      {"hard rock step at", 30.0f, 0.1f, 0.0f, 30.0f, 30.0f, 1.0f, kRock, 1.0f},
      {"reversed ramp is a step at rockStart", 39.0f, 0.1f, 0.0f, 40.0f, 20.0f, 1.0f, kRock, 0.0f},
      {"reversed ramp above rockStart", 40.5f, 0.1f, 0.0f, 40.0f, 20.0f, 1.0f, kRock, 1.0f},
      {"ramp middle", 36.0f, 0.1f, 0.0f, 30.0f, 42.0f, 1.0f, kRock, 0.5f},
      {"no deposits no sand", 5.0f, 0.1f, 0.0f, 30.0f, 42.0f, 5.0f, kSand, 0.0f},
      {"deposits give sand", 5.0f, 0.1f, 0.1f, 30.0f, 42.0f, 1.0f, kSand, 0.3f},
      {"snow above the line", 10.0f, 0.95f, 0.0f, 30.0f, 42.0f, 1.0f, kSnow, 1.0f},
      {"snow slides off a steep slope", 56.0f, 0.95f, 0.0f, 80.0f, 85.0f, 1.0f, kSnow, 0.0f},
      {"snow half way down the slide", 50.0f, 0.95f, 0.0f, 80.0f, 85.0f, 1.0f, kSnow, 0.5f},
      {"below the snow line", 10.0f, 0.5f, 0.0f, 30.0f, 42.0f, 1.0f, kSnow, 0.0f},
  };
  for (const Case& c : cases) {
    LayerRules r = crisp();
    r.rockStart = c.rockStart;
    r.rockEnd = c.rockEnd;
    r.sandAmount = c.sandAmount;
    MaskSample s;
    s.slopeDegrees = c.slope;
    s.height = c.height;
    s.deposition = c.deposition;
    const LayerWeights lw = layerWeightsOf(r, s, 1000.0f, 0.3f, 0.6f);
    EXPECT_NEAR(lw.w[c.layer], c.want, 1e-5f) << c.what;
    EXPECT_NEAR(sumOf(lw), 1.0f, 1e-5f) << c.what;
  }
}

TEST(LayerWeights, NarrowSnowFeatherIsNearlyAStep) {
  LayerRules r = crisp();
  r.snowFeather = 0.001f;
  MaskSample s;
  s.slopeDegrees = 5.0f;
  s.height = r.snowLine + 0.002f;
  EXPECT_FLOAT_EQ(layerWeightsOf(r, s, 1000.0f, 0.5f, 0.5f).w[kSnow], 1.0f);
  s.height = r.snowLine - 0.002f;
  EXPECT_FLOAT_EQ(layerWeightsOf(r, s, 1000.0f, 0.5f, 0.5f).w[kSnow], 0.0f);
}

TEST(LayerWeights, PaintedLayersWithAndWithoutTheirOwnLook) {
  struct Case {
    const char* what;
    int painted;  // 0..7
    float amount;
    bool ownLook;
    int layer;
    float want;
  };
  const Case cases[] = {
      {"painted 1 without a map turns to rock", 0, 1.0f, false, kRock, 1.0f},
      {"painted 1 with a map keeps its own weight", 0, 1.0f, true, kPainted1, 1.0f},
      {"painted 1 with a map leaves no rock", 0, 1.0f, true, kRock, 0.0f},
      {"painted 2 without a map is grass", 1, 0.6f, false, kGrass, 1.0f},
      {"painted 3 without a map is sand", 2, 1.0f, false, kSand, 1.0f},
      {"painted 4 without a map is snow", 3, 1.0f, false, kSnow, 1.0f},
      {"painted 5 at half", 4, 0.5f, false, kPainted1 + 4, 0.5f},
  };
  for (const Case& c : cases) {
    LayerRules r = crisp();
    for (int i = 0; i < 4; ++i) r.ownLook[i] = c.ownLook;
    MaskSample s;
    s.slopeDegrees = 10.0f;
    s.height = 0.2f;
    s.painted[c.painted] = c.amount;
    const LayerWeights lw = layerWeightsOf(r, s, 1000.0f, 0.4f, 0.4f);
    EXPECT_NEAR(lw.w[c.layer], c.want, 1e-6f) << c.what;
  }
  // Painted layer 5 at 0.5 halves every other weight, rock already there included.
  LayerRules r = crisp();
  MaskSample s;
  s.slopeDegrees = 36.0f;  // half rock, half grass
  s.height = 0.2f;
  const LayerWeights before = layerWeightsOf(r, s, 1000.0f, 0.4f, 0.4f);
  s.painted[4] = 0.5f;
  const LayerWeights after = layerWeightsOf(r, s, 1000.0f, 0.4f, 0.4f);
  EXPECT_NEAR(before.w[kRock], 0.5f, 1e-5f);
  for (int i = 0; i < kLayerCount; ++i) {
    if (i == kPainted1 + 4) continue;
    EXPECT_NEAR(after.w[i], before.w[i] * 0.5f, 1e-6f) << i;
  }
}

TEST(LayerWeights, EdgeNoiseMovesTheRockEdge) {
  // Without edge noise a slope below rockStart has no rock anywhere; with it, some points do.
  MaskSample s;
  s.slopeDegrees = 28.5f;
  s.height = 0.1f;
  LayerRules r = crisp();
  int rocky = 0;
  for (int i = 0; i < 200; ++i) {
    const float u = float(i) / 200.0f;
    EXPECT_EQ(layerWeightsOf(r, s, 1000.0f, u, 0.3f).w[kRock], 0.0f);
  }
  r.noiseBreak = 1.0f;
  for (int i = 0; i < 200; ++i)
    rocky += layerWeightsOf(r, s, 1000.0f, float(i) / 200.0f, 0.3f).w[kRock] > 0;
  EXPECT_GT(rocky, 0);
}

TEST(LayerWeights, TheMapFailsOnATerrainNeverSolvedAndAnswersOnASolvedOne) {
  theScene().clear();
  auto* never = new TerrainObject();
  INode* node = theScene().CreateObjectNode(never, "Never");
  std::unique_ptr<TerrainMap> map(mattest::linkedMap(node));
  Interval valid;
  map->Update(0, valid);
  LayerWeights lw;
  float wet;
  MaskSample s;
  EXPECT_FALSE(map->layerWeights(never, 0.5f, 0.5f, lw, wet, s));
  EXPECT_FALSE(map->layerWeights(nullptr, 0.5f, 0.5f, lw, wet, s));
  {
    mattest::HandTerrain flat(9, [](int, int) { return 0.0f; });
    ASSERT_TRUE(map->layerWeights(flat.t, 0.5f, 0.5f, lw, wet, s));
    EXPECT_NEAR(sumOf(lw), 1.0f, 1e-6f);
  }
  map.reset();
  theScene().clear();
}

}  // namespace
