// The bake shade context's fixed answers and its texel convention, and the tiling context's
// forwarding.
#include <gtest/gtest.h>

#include "common/bake_sc.h"
#include "material/tile_sc.h"

namespace {

TEST(BakeSC, FlatGroundAnswers) {
  BakeSC sc(7, Point3(0.5f, 0.5f, 0.0f), Point3(0.01f, 0.02f, 0.0f));
  EXPECT_EQ(sc.CurTime(), 7);
  EXPECT_EQ(sc.Node(), nullptr);
  EXPECT_EQ(sc.Point(), Point3(50.0f, 50.0f, 0.0f));
  EXPECT_EQ(sc.PointDerivative(), Point3(1.0f, 2.0f, 0.0f));
  EXPECT_EQ(sc.PointInBox(), Point3(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(sc.PointInBoxDerivative(), Point3(0.02f, 0.04f, 0.0f));
  EXPECT_EQ(sc.UVW(1), sc.UVW(3));
  EXPECT_EQ(sc.UVWDerivative(2), Point3(0.01f, 0.02f, 0.0f));
  EXPECT_EQ(sc.Normal(), Point3(0, 0, 1));
  EXPECT_EQ(sc.GeomNormal(), Point3(0, 0, 1));
  EXPECT_EQ(sc.ViewDir(), Point3(0, 0, -1));
  EXPECT_EQ(sc.ObjectBox().pmax, Point3(100, 100, 100));
  EXPECT_EQ(sc.ScreenUV().x, 0.5f);
  EXPECT_EQ(sc.Background(), (AColor{0, 0, 0, 0}));
  EXPECT_TRUE(sc.state.doMaps);
  EXPECT_TRUE(sc.state.filterMaps);
  EXPECT_FALSE(sc.state.shadows);
  EXPECT_EQ(sc.state.mtlNum, 0);
  BakeSC at(0, Point3(0.1f, 0.2f, 0.0f), Point3(), Point3(3.0f, 4.0f, 5.0f));
  EXPECT_EQ(at.Point(), Point3(3.0f, 4.0f, 5.0f));
}

TEST(BakeSC, TexelConvention) {
  const struct {
    int j, i, s;
    float u, v;
  } cases[] = {{0, 0, 1, 0.5f, 0.5f},
               {0, 0, 4, 0.125f, 0.875f},
               {3, 3, 4, 0.875f, 0.125f},
               {1, 0, 2, 0.75f, 0.75f}};
  for (const auto& c : cases) {
    BakeSC sc = BakeSC::texel(0, c.j, c.i, c.s);
    EXPECT_FLOAT_EQ(sc.UVW(1).x, c.u);
    EXPECT_FLOAT_EQ(sc.UVW(1).y, c.v);
    EXPECT_FLOAT_EQ(sc.UVWDerivative(1).x, 1.0f / c.s);
  }
}

TEST(TileSC, OwnUvwEverythingElseForwarded) {
  BakeSC outer(3, Point3(0.5f, 0.5f, 0.0f), Point3(0.1f, 0.1f, 0.0f), Point3(1, 2, 3));
  outer.state.doMaps = false;
  outer.state.mtlNum = 4;
  TileSC tile(outer, Point3(7.0f, 8.0f, 0.0f), Point3(0.5f, 0.5f, 0.0f));
  EXPECT_EQ(tile.UVW(1), Point3(7.0f, 8.0f, 0.0f));
  EXPECT_EQ(tile.UVW(2), Point3(7.0f, 8.0f, 0.0f));
  EXPECT_EQ(tile.UVWDerivative(1), Point3(0.5f, 0.5f, 0.0f));
  EXPECT_EQ(tile.Point(), Point3(1, 2, 3));
  EXPECT_EQ(tile.CurTime(), 3);
  EXPECT_EQ(tile.PointInBox(), outer.PointInBox());
  EXPECT_FALSE(tile.state.doMaps);
  EXPECT_EQ(tile.state.mtlNum, 4);
}

}  // namespace
