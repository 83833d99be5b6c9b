// Hand work reaches the rest of the terrain: a sculpt dab raises the solved heights through the
// solve key (the sculpt revision), paint needs no solve, and sculpt and paint made by the brush
// survive save, load and save again byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "brush/brush_stamp.h"
#include "brush/dab.h"
#include "brush_fixture.h"
#include "host/chunk_io.h"

namespace {

using namespace brushtest;
using namespace brush;

using BrushSolve = BrushTest;

TEST_F(BrushSolve, ARaiseChangesTheKeyAndTheSolvedHeights) {
  SolvedTerrain s(33);
  TerrainObject& t = *s.t;
  const std::vector<float> before = t.viewResult.height;
  const uint64_t key = t.viewKey;
  const int solves = t.viewSolveCount;

  // A wide, hard dab: the offsets around the centre are all one step.
  const float radius = 100.0f;
  t.pblock->SetValue(kBrushHardness, 0, 0.9f);
  brushStamp(t, kRaise, 0, 0.5f, 0.5f, radius, 1.0f);
  EXPECT_TRUE(t.ivalid.Empty());
  t.UpdateMesh(0);
  EXPECT_EQ(t.viewSolveCount, solves + 1);
  EXPECT_NE(t.viewKey, key);
  EXPECT_EQ(t.lastSettings.sculptGrid, t.sculptGrid.data());

  const int n = 33, centre = 16 + 16 * n;
  const float cell = t.size / float(n - 1);
  EXPECT_NEAR((t.viewResult.height[centre] - before[centre]) * cell, radius * 0.04f, 1e-3f);
  EXPECT_EQ(t.viewResult.height[0], before[0]);  // the corner lies outside the dab

  // Paint changes no solve input.
  const uint64_t sculpted = t.viewKey;
  brushStamp(t, kPaintLayer, 2, 0.5f, 0.5f, radius, 1.0f);
  t.UpdateMesh(0);
  EXPECT_EQ(t.viewKey, sculpted);
  EXPECT_EQ(t.viewSolveCount, solves + 1);

  // Undo gives the old key's heights back (a new revision, so it solves again).
  ASSERT_TRUE(theHold().Undo());
  ASSERT_TRUE(theHold().Undo());
  t.UpdateMesh(0);
  EXPECT_EQ(t.viewResult.height, before);
}

TEST_F(BrushSolve, BrushedTerrainSavesLoadsAndSavesAgainByteIdentical) {
  TerrainObject t;
  t.pblock->SetValue(kPaintRes, 0, 0);
  brushStamp(t, kRaise, 0, 0.3f, 0.6f, 80.0f, 0.7f);
  brushStamp(t, kLower, 0, 0.7f, 0.2f, 40.0f, 1.0f);
  brushStamp(t, kPaintLayer, 4, 0.4f, 0.4f, 120.0f, 0.9f);
  brushStamp(t, kErasePaint, 0, 0.45f, 0.4f, 30.0f, 0.5f);
  ISave first;
  ASSERT_EQ(t.Save(&first), IOResult::kOk);

  TerrainObject back;
  ILoad in(first.bytes().data(), first.bytes().size());
  ASSERT_EQ(back.Load(&in), IOResult::kOk);
  EXPECT_EQ(back.sculptGrid, t.sculptGrid);
  EXPECT_EQ(back.paintTexels, t.paintTexels);
  EXPECT_EQ(back.paintResolution, 1024);
  ISave second;
  ASSERT_EQ(back.Save(&second), IOResult::kOk);
  EXPECT_EQ(second.bytes(), first.bytes());
  // Two chunks: 0x5100 (4 MB of offsets) and 0x5102 (header and 1024² texels).
  EXPECT_EQ(first.bytes().size(), 2 * kChunkHeaderBytes + kSculptCells * 4 + 8 + 1024 * 1024 * 8);
}

}  // namespace
