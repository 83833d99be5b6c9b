// Undo of hand work: a sculpt stroke's whole-grid record and a paint stroke's 64 x 64 tiles put
// back exactly what was there and redo the stroke exactly; tiles are saved once per stroke; a
// paint record after a resolution change does nothing; clearing paint is undoable.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "brush/dab.h"
#include "brush/paint_undo.h"
#include "brush/sculpt_undo.h"
#include "brush_fixture.h"
#include "terrain/paint_resample.h"

namespace {

using namespace brushtest;
using namespace brush;

// Runs brush strokes on a bare TerrainObject inside steps of the hold that theHold() returns, then
// compares the sculpt grid or paint texels with copies taken between strokes. The order within a
// step matters: the hold begins, the sculpt record or tile recording is set up, the dabs run,
// finishPaintRecord runs, and the step is accepted. Revision counters are compared as well,
// because a restore that changes data must raise them and one that does nothing must not. Later
// tests build records and tiles by hand to look at sizes, edge tiles and partial data.
constexpr float kSize = 1000.0f;

// One stroke as the brush makes it: a hold, the stroke's record opened, the dabs, the paint
// record finished, the step accepted.
void stroke(TerrainObject& t, int mode, int layer, const std::vector<Point3>& points, float radius,
            float strength = 0.7f) {
  theHold().Begin();
  if (isSculptMode(mode)) {
    // Must come before the dabs, since the record has to hold the grid as it was before the
    // stroke.
    putSculptRecord(t);
  } else {
    ensurePaint(t);
    // Tiles left from an earlier stroke would count as already saved, so the map starts empty.
    t.strokeTiles.clear();
    t.tileRecording = true;
  }
  for (const Point3& p : points) applyDab(t, p, 40.0f, mode, layer, radius, strength, 0.3f, 0.5f);
  finishPaintRecord(t);
  // Closes the step, so all dabs of the stroke are undone together by a single Undo.
  theHold().Accept("Terrain brush");
}

using SculptUndo = BrushTest;
using PaintUndo = BrushTest;

TEST_F(SculptUndo, UndoThenRedoRestoresExactly) {
  TerrainObject t;
  const int r = kSculptResolution;
  const float radius = texelRadius(kSize, r, 60.0f);
  // The first stroke starts from no grid at all; the second from the first's result.
  stroke(t, kRaise, 0, {overTexel(kSize, r, 300, 300), overTexel(kSize, r, 340, 320)}, radius);
  const std::vector<float> first = t.sculptGrid;
  stroke(t, kLower, 0, {overTexel(kSize, r, 320, 310), overTexel(kSize, r, 700, 900)}, radius);
  const std::vector<float> second = t.sculptGrid;
  ASSERT_EQ(theHold().undoCount(), 2);
  ASSERT_NE(first, second);

  const int revision = t.sculptRevision;
  ASSERT_TRUE(theHold().Undo());
  EXPECT_EQ(t.sculptGrid, first);
  EXPECT_EQ(t.sculptRevision, revision + 1);
  EXPECT_TRUE(t.ivalid.Empty());
  ASSERT_TRUE(theHold().Undo());
  // The first stroke began without a grid, so its undo must give back an empty vector, not a grid
  // of zeros.
  EXPECT_TRUE(t.sculptGrid.empty());
  ASSERT_TRUE(theHold().Redo());
  EXPECT_EQ(t.sculptGrid, first);
  ASSERT_TRUE(theHold().Redo());
  EXPECT_EQ(t.sculptGrid, second);
  // Two undos and two redos each raise the revision by one, hence + 4; it never goes back to an
  // earlier value.
  EXPECT_EQ(t.sculptRevision, revision + 4);
}

TEST_F(SculptUndo, RecordKeepsTheWholeGridOnceAndNamesItself) {
  TerrainObject t;
  t.sculptGridForEdit();
  theHold().Begin();
  putSculptRecord(t);
  theHold().Accept("Terrain brush");
  ASSERT_EQ(theHold().undoCount(), 1);
  // Built directly and never put in the hold, only to query it; four bytes per cell is one float
  // each.
  LayerRestore record(&t, t.sculptGrid);
  EXPECT_EQ(record.Size(), kSculptCells * 4);
  EXPECT_EQ(record.Description(), "OrvashelTerrain sculpt");
  EXPECT_EQ(record.Owner(), &t);
  // Without a hold nothing is recorded.
  putSculptRecord(t);
  EXPECT_EQ(theHold().undoCount(), 1);
}

TEST_F(PaintUndo, UndoThenRedoRestoresExactly) {
  TerrainObject t;
  const int r = 2048;
  const float radius = texelRadius(kSize, r, 90.0f);
  // The dab centres lie about 51 texels apart with a radius of 90, so both dabs touch some of the
  // same tiles.
  stroke(t, kPaintLayer, 2, {overTexel(kSize, r, 100, 100), overTexel(kSize, r, 150, 90)}, radius);
  const std::vector<uint8_t> first = t.paintTexels;
  stroke(t, kPaintLayer, 5,
         {overTexel(kSize, r, 120, 110), overTexel(kSize, r, 1500, 1800),
          overTexel(kSize, r, 2047, 0)},
         radius);
  stroke(t, kErasePaint, 0, {overTexel(kSize, r, 130, 100)}, radius, 1.0f);
  const std::vector<uint8_t> third = t.paintTexels;
  ASSERT_EQ(theHold().undoCount(), 3);

  // Cleared by hand so that the check after the undos shows that restoring sets it again.
  t.paintedRegion.everything = false;
  const int revision = t.paintRevision;
  ASSERT_TRUE(theHold().Undo());
  ASSERT_TRUE(theHold().Undo());
  EXPECT_EQ(t.paintTexels, first);
  EXPECT_EQ(t.paintRevision, revision + 2);
  EXPECT_TRUE(t.paintedRegion.everything);
  ASSERT_TRUE(theHold().Undo());
  // ensurePaint ran before recording began, so undoing the first stroke leaves allocated paint
  // full of zeros, not an empty array.
  EXPECT_TRUE(allZero(t.paintTexels));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(theHold().Redo());
  EXPECT_EQ(t.paintTexels, third);
}

TEST_F(PaintUndo, TilesAreSavedOncePerStrokeAndOnlyWhereTouched) {
  struct Case {
    const char* what;
    std::vector<Point3> points;
    float radiusTexels;
    size_t tiles;
    size_t bytes;
  };
  const int r = 2048;
  // A full tile is 64 x 64 texels of 8 bytes, 32768 in all. A dab at (64, 64) with radius 10
  // reaches from 54 to 74 on both axes, so it touches tiles 0 and 1 each way, four in total.
  const Case cases[] = {
      {"tile (0, 0) only", {overTexel(kSize, r, 20, 20)}, 10.0f, 1, 32768},
      {"four dabs in one tile",
       {overTexel(kSize, r, 20, 20), overTexel(kSize, r, 40, 30), overTexel(kSize, r, 30, 44),
        overTexel(kSize, r, 21, 21)},
       10.0f,
       1,
       32768},
      {"across a tile corner", {overTexel(kSize, r, 64, 64)}, 10.0f, 4, 4 * 32768},
      {"two far apart",
       {overTexel(kSize, r, 20, 20), overTexel(kSize, r, 1000, 1000)},
       10.0f,
       2,
       2 * 32768},
  };
  for (const Case& c : cases) {
    // The history outlives the TerrainObject of one case, and the count of 1 below needs it empty.
    theHold().clearHistory();
    TerrainObject t;
    ensurePaint(t);
    // Paint once outside the stroke, so the saved tile must be the one from before the stroke.
    applyDab(t, overTexel(kSize, r, 20, 20), 0.0f, kPaintLayer, 0, texelRadius(kSize, r, 4.0f),
             1.0f, 0.5f, 0.0f);
    const std::vector<uint8_t> before = t.paintTexels;

    // The steps of stroke() are written out here because strokeTiles must be inspected before
    // finishPaintRecord empties it.
    theHold().Begin();
    t.strokeTiles.clear();
    t.tileRecording = true;
    for (const Point3& p : c.points)
      applyDab(t, p, 0.0f, kPaintLayer, 1, texelRadius(kSize, r, c.radiusTexels), 0.7f, 0.3f, 0.5f);
    ASSERT_EQ(t.strokeTiles.size(), c.tiles) << c.what;
    // The key packs two tile indices, the second times 65536 plus the first: tile (1, 1) has key
    // 65537.
    for (const auto& [key, bytes] : t.strokeTiles)
      EXPECT_EQ(bytes, readPaintTile(before, r, int(key % 65536), int(key / 65536))) << c.what;
    EXPECT_EQ(PaintRestore(&t, r, t.strokeTiles).Size(), c.bytes) << c.what;
    finishPaintRecord(t);
    theHold().Accept("Terrain brush");
    EXPECT_TRUE(t.strokeTiles.empty());
    EXPECT_FALSE(t.tileRecording);

    ASSERT_EQ(theHold().undoCount(), 1) << c.what;
    ASSERT_TRUE(theHold().Undo());
    EXPECT_EQ(t.paintTexels, before) << c.what;
  }
}

TEST_F(PaintUndo, EdgeTilesFollowTheGridAndShortRecordsRestoreTheRowsTheyHave) {
  // A 100 x 100 grid (as a scene may bring): tile (1, 1) is 36 x 36 texels.
  std::vector<uint8_t> texels(100 * 100 * 8);
  // The factor 7 makes neighbouring bytes differ, and rows 800 bytes apart differ too, so a tile
  // read from the wrong offset shows up.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 7 + 3);
  EXPECT_EQ(readPaintTile(texels, 100, 0, 0).size(), 64u * 64u * 8u);
  EXPECT_EQ(readPaintTile(texels, 100, 1, 0).size(), 36u * 64u * 8u);
  const std::vector<uint8_t> corner = readPaintTile(texels, 100, 1, 1);
  ASSERT_EQ(corner.size(), 36u * 36u * 8u);
  EXPECT_EQ(corner[0], texels[(64 * 100 + 64) * 8]);
  EXPECT_EQ(corner[36 * 8], texels[(65 * 100 + 64) * 8]);  // the next row of the tile
  // Tile 2 would start at texel 128, past the 100 texels of the grid, so nothing is read.
  EXPECT_TRUE(readPaintTile(texels, 100, 2, 0).empty());

  std::vector<uint8_t> target(texels.size(), 0);
  // Two full rows of 288 bytes plus 5 bytes of the third, 581 in all.
  const std::vector<uint8_t> part(corner.begin(), corner.begin() + 36 * 8 * 2 + 5);
  writePaintTile(target, 100, 1, 1, part);
  EXPECT_EQ(target[(65 * 100 + 64) * 8], corner[36 * 8]);              // second row written
  EXPECT_EQ(target[(66 * 100 + 64) * 8 + 4], corner[2 * 36 * 8 + 4]);  // third row, in part
  // The source byte here is 230, so a zero shows that writing ended with the data.
  EXPECT_EQ(target[(66 * 100 + 64) * 8 + 5], 0);                       // then it stops
}

TEST_F(PaintUndo, ARecordAfterAResolutionChangeDoesNothing) {
  TerrainObject t;
  const float radius = texelRadius(kSize, 2048, 50.0f);
  stroke(t, kPaintLayer, 0, {overTexel(kSize, 2048, 500, 500)}, radius);
  t.pblock->SetValue(kPaintRes, 0, 0);  // 1024
  ensurePaint(t);
  ASSERT_EQ(t.paintResolution, 1024);
  const std::vector<uint8_t> resampled = t.paintTexels;
  const int revision = t.paintRevision;
  // Undo still reports success and uses up the step; only the record's 2048 tiles are not applied
  // to the 1024 grid.
  ASSERT_TRUE(theHold().Undo());
  EXPECT_EQ(t.paintTexels, resampled);
  EXPECT_EQ(t.paintRevision, revision);
  ASSERT_TRUE(theHold().Redo());
  EXPECT_EQ(t.paintTexels, resampled);
  EXPECT_EQ(t.paintRevision, revision);

  // Nor on a terrain whose paint is gone.
  TerrainObject u;
  // One full tile of nonzero bytes under key 0; restoring it must not create paint on a terrain
  // that has none.
  PaintRestore record(&u, 2048, {{0, std::vector<uint8_t>(32768, 9)}});
  record.Restore(true);
  EXPECT_TRUE(u.paintTexels.empty());
  EXPECT_EQ(u.paintRevision, 0);
  EXPECT_EQ(record.Description(), "OrvashelTerrain paint");
}

TEST_F(PaintUndo, ClearPaintIsOneUndoableRecordAndNothingWithoutPaint) {
  TerrainObject never;
  theHold().Begin();
  clearPaint(never);
  theHold().Accept("Clear terrain layer");
  // A step accepted without any record in it adds nothing to the history.
  EXPECT_EQ(theHold().undoCount(), 0);
  EXPECT_TRUE(never.paintTexels.empty());

  TerrainObject t;
  t.pblock->SetValue(kPaintRes, 0, 0);
  stroke(t, kPaintLayer, 4, {overTexel(kSize, 1024, 600, 200)}, texelRadius(kSize, 1024, 80.0f));
  const std::vector<uint8_t> painted = t.paintTexels;
  // Drops the paint stroke's own step, so the count below covers clearPaint alone.
  theHold().clearHistory();
  theHold().Begin();
  clearPaint(t);
  theHold().Accept("Clear terrain layer");
  EXPECT_TRUE(allZero(t.paintTexels));
  EXPECT_TRUE(t.paintedRegion.everything);
  ASSERT_EQ(theHold().undoCount(), 1);
  ASSERT_TRUE(theHold().Undo());
  EXPECT_EQ(t.paintTexels, painted);
}

}  // namespace
