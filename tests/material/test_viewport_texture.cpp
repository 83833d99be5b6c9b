// The material's viewport texture: which texels each kind of change redraws, that a partial
// redraw gives the texels a full one does, the handle the host keeps, and the drawing statistics.
#include <gtest/gtest.h>

#include <cmath>

#include "host/tex_handle.h"
#include "material/viewport_texture.h"
#include "material/viewport_texture_stats.h"
#include "material_fixture.h"

using namespace mattest;
using namespace map_param;

namespace {

float hills(int x, int y) {
  return 20.0f * std::sin(0.21f * x) * std::cos(0.17f * y) + 0.4f * x;
}

// Draws the map's viewport picture at time 0 and keeps it; the texels it redrew are in the stats.
ViewportDib* draw(TerrainMap& map, TexHandleMaker& maker, int forceW = 0, int forceH = 0) {
  Interval valid = Interval::Forever();
  return map.GetVPDisplayDIB(0, maker, valid, false, forceW, forceH);
}

int redrawn(TerrainMap& map) {
  TexHandleMaker maker;
  delete draw(map, maker);
  return lastViewportTexture().texels;
}

void bumpMapRev(TerrainMap& map) {
  map.pblock->SetValue(kMapRev, 0, map.pblock->GetInt(kMapRev, 0) + 1);
}

}  // namespace

TEST(ViewportTexture, PaintedRectangleGrowsByOneTexelAndStaysInside) {
  struct Case {
    float u0, v0, u1, v1;
    int n;
    TexelRect want;
  };
  const Case cases[] = {
      {0.25f, 0.5f, 0.5f, 0.75f, 1024, {255, 255, 513, 513}},
      {0.0f, 0.0f, 1.0f, 1.0f, 512, {0, 0, 511, 511}},
      {0.9f, 0.1f, 0.95f, 0.2f, 512, {459, 408, 487, 461}},
  };
  for (const Case& c : cases) {
    PaintedRegion region;
    region.include(c.u0, c.v0, c.u1, c.v1);
    const TexelRect r = paintedTexels(region, c.n);
    EXPECT_EQ(r.c0, c.want.c0);
    EXPECT_EQ(r.r0, c.want.r0);
    EXPECT_EQ(r.c1, c.want.c1);
    EXPECT_EQ(r.r1, c.want.r1);
  }
  EXPECT_EQ(paintedTexels(PaintedRegion{}, 1024).area(), 0);
  PaintedRegion stroke;
  stroke.include(0.25f, 0.5f, 0.5f, 0.75f);
  EXPECT_EQ(paintedTexels(stroke, 1024).area(), 259 * 259);
}

TEST(ViewportTexture, EachKindOfChangeRedrawsWhatItMust) {
  HandTerrain hand(65, hills);
  TerrainMap* map = linkedMap(hand.node);
  map->pblock->SetValue(kVpRes, 0, 1);  // 1024
  const int all1024 = 1024 * 1024;

  // Step by step: what happens before the drawing, and how many texels it redraws.
  struct Step {
    const char* what;
    std::function<void()> change;
    int texels;
  };
  const Step steps[] = {
      {"first drawing", [] {}, all1024},
      {"mapRev with nothing painted", [&] { bumpMapRev(*map); }, 0},
      {"a stroke and mapRev",
       [&] {
         hand.t->paintChanged(0.25f, 0.5f, 0.5f, 0.75f, false);
         bumpMapRev(*map);
       },
       259 * 259},
      {"a colour",
       [&] {
         map->pblock->SetValue(kGrassColor, 0, Color{0.1f, 0.7f, 0.2f});
       },
       all1024},
      {"everything painted", [&] { hand.t->paintChangedEverywhere(false); }, all1024},
      {"a new solve", [&] { ++hand.t->viewKey; }, all1024},
      {"vpRes", [&] { map->pblock->SetValue(kVpRes, 0, 0); }, 512 * 512},
      {"nothing at all", [] {}, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    EXPECT_EQ(redrawn(*map), s.texels);
    EXPECT_TRUE(hand.t->paintedRegion.maxU < hand.t->paintedRegion.minU);
    EXPECT_FALSE(hand.t->paintedRegion.everything);
  }
  EXPECT_EQ(lastViewportTexture().edge, 512);
  EXPECT_GE(lastViewportTexture().ms, 0.0);
  delete map;
}

TEST(ViewportTexture, WithoutATerrainEveryDrawingIsFullAndMidGrey) {
  auto* map = new TerrainMap();
  map->pblock->SetValue(kVpRes, 0, 0);
  TexHandleMaker maker;
  for (int round = 0; round < 2; ++round) {
    ViewportDib* dib = draw(*map, maker);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(lastViewportTexture().texels, 512 * 512);
    ASSERT_EQ(dib->width, 512);
    ASSERT_EQ(dib->height, 512);
    for (int p : {0, 1000, 512 * 512 - 1}) {
      const BitmapPixel& px = dib->pixels[p];
      EXPECT_EQ(px.r, 32768);
      EXPECT_EQ(px.g, 32768);
      EXPECT_EQ(px.b, 32768);
      EXPECT_EQ(px.a, 65535);
    }
    delete dib;
  }
  delete map;
}

// Painted texels on part of the terrain: the partly redrawn texture must match one drawn whole by
// a second map, texel for texel.
TEST(ViewportTexture, PartialRedrawEqualsAFullRedrawBitForBit) {
  HandTerrain hand(65, hills);
  const Color pink{0.9f, 0.1f, 0.6f};
  TerrainMap* kept = linkedMap(hand.node);
  kept->pblock->SetValue(paintColorId(4), 0, pink);
  kept->pblock->SetValue(kVpRes, 0, 0);
  TexHandleMaker maker;
  ViewportDib* before = draw(*kept, maker);

  std::vector<uint8_t>& texels = hand.t->paintTexelsForEdit();
  const int r = hand.t->paintResolution;
  for (int y = r / 4; y < r / 2; ++y)
    for (int x = r / 3; x < r / 2; ++x) texels[(size_t(y) * r + x) * 8 + 4] = 200;  // layer 5
  hand.t->paintChanged(1.0f / 3.0f, 0.25f, 0.5f, 0.5f, false);
  bumpMapRev(*kept);
  ViewportDib* partial = draw(*kept, maker);
  ASSERT_GT(lastViewportTexture().texels, 0);
  ASSERT_LT(lastViewportTexture().texels, 512 * 512);

  TerrainMap* fresh = linkedMap(hand.node);
  fresh->pblock->SetValue(paintColorId(4), 0, pink);
  fresh->pblock->SetValue(kVpRes, 0, 0);
  ViewportDib* full = draw(*fresh, maker);
  EXPECT_EQ(lastViewportTexture().texels, 512 * 512);
  ASSERT_EQ(partial->pixels.size(), full->pixels.size());
  auto same = [](const BitmapPixel& a, const BitmapPixel& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  };
  // The paint shows inside the painted square (rows from the maximum-v edge) and nowhere else.
  int differ = 0, changedInside = 0, changedOutside = 0;
  for (int row = 0; row < 512; ++row)
    for (int col = 0; col < 512; ++col) {
      differ += !same(partial->pixel(col, row), full->pixel(col, row));
      const bool inside = col >= 170 && col <= 257 && row >= 255 && row <= 385;
      const bool changed = !same(before->pixel(col, row), full->pixel(col, row));
      (inside ? changedInside : changedOutside) += changed;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(changedInside, 1000);
  EXPECT_EQ(changedOutside, 0);
  delete before;
  delete partial;
  delete full;
  delete kept;
  delete fresh;
}

// Two materials linked to one terrain: the one drawing second after a stroke did not see the
// painted rectangle the first one took, so it draws everything and still shows the stroke.
TEST(ViewportTexture, ASecondMaterialOfTheSameTerrainStillShowsTheStroke) {
  HandTerrain hand(65, hills);
  TerrainMap* first = linkedMap(hand.node);
  TerrainMap* second = linkedMap(hand.node);
  for (TerrainMap* m : {first, second}) {
    m->pblock->SetValue(paintColorId(4), 0, Color{0.9f, 0.1f, 0.6f});
    m->pblock->SetValue(kVpRes, 0, 0);
  }
  EXPECT_EQ(redrawn(*first), 512 * 512);
  EXPECT_EQ(redrawn(*second), 512 * 512);

  std::vector<uint8_t>& texels = hand.t->paintTexelsForEdit();
  const int r = hand.t->paintResolution;
  for (int y = r / 4; y < r / 2; ++y)
    for (int x = r / 3; x < r / 2; ++x) texels[(size_t(y) * r + x) * 8 + 4] = 200;  // layer 5
  hand.t->paintChanged(1.0f / 3.0f, 0.25f, 0.5f, 0.5f, false);
  bumpMapRev(*first);
  bumpMapRev(*second);
  const int firstTexels = redrawn(*first);
  EXPECT_GT(firstTexels, 0);
  EXPECT_LT(firstTexels, 512 * 512);
  EXPECT_EQ(redrawn(*second), 512 * 512);
  // Both now hold the same picture, the stroke in it.
  TexHandleMaker maker;
  ViewportDib* a = draw(*first, maker);
  ViewportDib* b = draw(*second, maker);
  ASSERT_EQ(a->pixels.size(), b->pixels.size());
  int differ = 0;
  for (size_t i = 0; i < a->pixels.size(); ++i)
    differ += a->pixels[i].r != b->pixels[i].r || a->pixels[i].g != b->pixels[i].g ||
              a->pixels[i].b != b->pixels[i].b;
  EXPECT_EQ(differ, 0);
  delete a;
  delete b;
  delete first;
  delete second;
}

TEST(ViewportTexture, TheHandleIsKeptUntilAChangeOrTheDisplayStops) {
  HandTerrain hand(33, hills);
  TerrainMap* map = linkedMap(hand.node);
  map->pblock->SetValue(kVpRes, 0, 0);
  TexHandleMaker maker;
  const TexHandle first = map->GetActiveTexHandle(0, maker);
  ASSERT_NE(first, 0u);
  ASSERT_NE(theTexHandles().find(first), nullptr);
  EXPECT_EQ(theTexHandles().find(first)->width, 512);
  EXPECT_EQ(map->GetActiveTexHandle(0, maker), first);

  // A refresh drops the handle; the next one is made from the kept texels.
  bumpMapRev(*map);
  EXPECT_EQ(theTexHandles().find(first), nullptr);
  const TexHandle second = map->GetActiveTexHandle(0, maker);
  EXPECT_NE(second, first);
  EXPECT_EQ(lastViewportTexture().texels, 0);
  EXPECT_EQ(theTexHandles().find(second)->pixels.size(), size_t(512 * 512));

  map->ActivateTexDisplay(true);
  EXPECT_NE(theTexHandles().find(second), nullptr);
  map->ActivateTexDisplay(false);
  EXPECT_EQ(theTexHandles().find(second), nullptr);
  const TexHandle third = map->GetActiveTexHandle(0, maker);
  EXPECT_NE(third, 0u);
  delete map;
  EXPECT_EQ(theTexHandles().find(third), nullptr);
}

TEST(ViewportTexture, ForcedSizesScaleThePicture) {
  auto* map = new TerrainMap();
  TexHandleMaker maker;
  struct Case {
    int w, h, wantW, wantH;
  };
  for (const Case& c : {Case{0, 0, 1024, 1024}, Case{256, 128, 256, 128}}) {
    ViewportDib* dib = draw(*map, maker, c.w, c.h);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->width, c.wantW);
    EXPECT_EQ(dib->height, c.wantH);
    EXPECT_EQ(dib->pixels.size(), size_t(c.wantW) * c.wantH);
    delete dib;
  }
  delete map;
}
