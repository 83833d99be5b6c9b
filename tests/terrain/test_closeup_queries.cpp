// Close-up queries of the terrain: detail weights from the built-in rules or the material map,
// the close-up height against its pattern sum, the fixed weights of the chosen styles, the
// displacement map around mid grey, and the guard that keeps the relief to renders.
#include <gtest/gtest.h>

#include <memory>

#include "common/class_ids.h"
#include "common/closeup_patterns.h"
#include "common/render_depth.h"
#include "host/core.h"
#include "terrain/closeup_queries.h"
#include "tests/material/material_fixture.h"

namespace {

using mattest::HandTerrain;

// A map whose grey value is fixed.
class ConstantMap : public Texmap {
 public:
  explicit ConstantMap(float v) : v_(v) {}
  AColor EvalColor(ShadeContext&) override { return {v_, v_, v_, 1.0f}; }

 private:
  float v_;
};

class Closeup : public ::testing::Test {
 protected:
  void SetUp() override { theScene().clear(); }
  void TearDown() override { theScene().clear(); }
};

// A gentle slope rising to a steep wall along x, with a river band.
float wall(int x, int) {
  return x < 10 ? 0.2f * x : 2.0f + 3.0f * (x - 10);
}

TEST_F(Closeup, DetailWeightsFromTheBuiltInRules) {
  HandTerrain t(17, wall);
  for (int y = 0; y < 17; ++y) t.t->viewResult.riverMask[y * 17 + 3] = 1.0f;
  t.refresh();
  t.t->snowLine = 0.72f;
  for (float u : {0.05f, 3.0f / 16.0f, 0.45f, 0.8f, 0.97f}) {
    MaskSample s;
    ASSERT_TRUE(sampleMasks(t.t->query(), u, 0.5f, s));
    const mat::DetailWeights d = detailWeights(*t.t, u, 0.5f);
    const float rock = mat::smooth((s.slopeDegrees - 30.0f) / 12.0f);
    const float snow = mat::smooth((s.height - 0.67f) / 0.1f) * (1.0f - rock);
    const float rest = 1.0f - rock - snow;
    EXPECT_FLOAT_EQ(d.w[mat::kRock], rock) << u;
    EXPECT_FLOAT_EQ(d.w[mat::kSnow], snow) << u;
    EXPECT_FLOAT_EQ(d.w[mat::kRiverbed], std::min(s.river, 1.0f) * rest) << u;
    EXPECT_EQ(d.w[mat::kSand], 0.0f);
    EXPECT_NEAR(d.w[0] + d.w[1] + d.w[2] + d.w[3] + d.w[4], 1.0f, 1e-6f) << u;
  }
  // A terrain never solved is pure grass.
  auto* never = new TerrainObject();
  theScene().CreateObjectNode(never, "Never");
  const mat::DetailWeights g = detailWeights(*never, 0.5f, 0.5f);
  EXPECT_EQ(g.w[mat::kGrass], 1.0f);
  EXPECT_EQ(g.w[mat::kRock] + g.w[mat::kSnow] + g.w[mat::kRiverbed], 0.0f);
}

TEST_F(Closeup, DetailWeightsFromTheMaterialMapCountPaintAsGrass) {
  HandTerrain t(17, wall);
  t.t->paintResolution = 2;
  t.t->paintTexels.assign(2 * 2 * 8, 0);
  for (int i = 0; i < 4; ++i) t.t->paintTexels[i * 8 + 5] = 128;  // painted layer 6
  std::unique_ptr<TerrainMap> map(mattest::linkedMap(t.node));
  Interval valid;
  map->Update(0, valid);
  t.t->closeup.detailMap = map.get();
  mat::LayerWeights lw;
  ASSERT_TRUE(map->layerWeightsAt(*t.t, 0.4f, 0.5f, lw));
  const mat::DetailWeights d = detailWeights(*t.t, 0.4f, 0.5f);
  float grass = lw.w[mat::kGrass];
  for (int i = 0; i < 8; ++i) grass += lw.w[mat::kPainted1 + i];
  EXPECT_FLOAT_EQ(d.w[mat::kGrass], grass);
  EXPECT_GT(lw.w[mat::kPainted1 + 5], 0.4f);
  for (int k = 1; k < 5; ++k) EXPECT_EQ(d.w[k], lw.w[k]);
  t.t->closeup.detailMap = nullptr;
}

TEST_F(Closeup, HeightIsThePatternSumTimesTheAmplitude) {
  HandTerrain t(17, wall);
  CloseupSettings& c = t.t->closeup;
  c.closeupHeight = 6.0f;
  c.closeupSize = 40.0f;
  c.detailSeed = 3;
  const float w = 0.7f;
  for (int style : {0, 1, 2, 3, 4, 5}) {
    c.detailStyle = style;
    for (float u : {0.1f, 0.5f, 0.83f}) {
      const float v = 0.37f;
      const float x = (u - 0.5f) * 1000.0f + 3 * 40.0f * 13.17f;
      const float y = (v - 0.5f) * 1000.0f + 3 * 40.0f * 7.31f;
      float want;
      if (style == 0) {
        const mat::DetailWeights d = detailWeights(*t.t, u, v);
        want = 0.0f;
        for (int k = 0; k < 5; ++k)
          if (d.w[k] > 0.001f)
            want += mat::naturalPattern(k, x, y, 40.0f, w) * d.w[k] * mat::kNaturalPatternFactor[k];
      } else {
        // Any chosen style ignores the ground's layers; streaks follow the normal.
        const Point3 n = gridNormal(t.t->query(), u, v);
        want = mat::stylePattern(style, x, y, 40.0f, w, style == 5 ? n.x : 0.0f,
                                 style == 5 ? n.y : 0.0f) *
               0.5f;
      }
      EXPECT_NEAR(closeupHeightAt(*t.t, u, v, w), want * 6.0f, 1e-5f) << style << " " << u;
    }
  }
  // No amplitude and no displacement: flat.
  c.closeupHeight = 0.0f;
  for (float u : {0.0f, 0.3f, 1.0f}) EXPECT_EQ(closeupHeightAt(*t.t, u, 0.6f, w), 0.0f);
}

TEST_F(Closeup, DisplacementMapIsCentredOnMidGrey) {
  HandTerrain t(9, [](int, int) { return 1.0f; });
  CloseupSettings& c = t.t->closeup;
  c.closeupHeight = 0.0f;
  c.dispAmount = 8.0f;
  ConstantMap half(0.5f), full(1.0f), none(0.0f);
  const struct {
    Texmap* map;
    float want;
  } cases[] = {{&half, 0.0f}, {&full, 4.0f}, {&none, -4.0f}};
  for (const auto& k : cases) {
    c.dispMap = k.map;
    EXPECT_FLOAT_EQ(closeupHeightAt(*t.t, 0.3f, 0.7f, 0.5f), k.want);
  }
  c.dispAmount = 0.0f;
  EXPECT_EQ(closeupHeightAt(*t.t, 0.3f, 0.7f, 0.5f), 0.0f);
  c.dispMap = nullptr;
}

TEST_F(Closeup, RenderHeightOnlyWhileARenderIsUnderWay) {
  HandTerrain t(17, wall);
  CloseupSettings& c = t.t->closeup;
  c.closeupHeight = 5.0f;
  c.closeupOn = true;
  t.t->renderViewKey = t.t->viewKey;
  const float want = closeupHeightAt(*t.t, 0.4f, 0.6f, c.closeupSize / 64.0f);
  ASSERT_NE(want, 0.0f);
  RenderState& rs = GetCOREInterface()->renderState();
  EXPECT_EQ(renderCloseupHeightAt(*t.t, 0.4f, 0.6f), 0.0f);  // no render
  raiseRenderDepth();
  EXPECT_EQ(renderCloseupHeightAt(*t.t, 0.4f, 0.6f), want);
  t.t->renderViewKey = t.t->viewKey + 1;  // made from an older viewport solve
  EXPECT_EQ(renderCloseupHeightAt(*t.t, 0.4f, 0.6f), 0.0f);
  t.t->renderViewKey = t.t->viewKey;
  c.closeupOn = false;
  EXPECT_EQ(renderCloseupHeightAt(*t.t, 0.4f, 0.6f), 0.0f);
  c.closeupOn = true;
  lowerRenderDepth();
  // An interactive render counts only with the renderer that reports itself that way.
  rs.setInteractiveActive(true);
  EXPECT_EQ(renderCloseupHeightAt(*t.t, 0.4f, 0.6f), 0.0f);
  rs.setCurrentRenderer(kActiveShadeRendererClassId);
  EXPECT_EQ(renderCloseupHeightAt(*t.t, 0.4f, 0.6f), want);
  rs.setInteractiveActive(false);
  EXPECT_EQ(renderCloseupHeightAt(*t.t, 0.4f, 0.6f), 0.0f);
  rs.setCurrentRenderer(kDefaultRendererClassId);
}

}  // namespace
