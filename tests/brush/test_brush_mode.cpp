// The brush command mode driven as an artist drives it: the brush switch pushes the mode, the
// host's viewport turns screen points into rays onto the terrain's mesh, and press, drags and
// release make one undo step "Terrain brush". Also the stamp through the tools interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "brush/brush_mode.h"
#include "brush/brush_stamp.h"
#include "brush/brush_switch.h"
#include "brush/dab.h"
#include "brush_fixture.h"
#include "host/core.h"
#include "host/function_publish.h"
#include "host/mouse_input.h"
#include "terrain/tools_rollout_state.h"
#include "tools/terrain_tools.h"

namespace {

using namespace brushtest;
using namespace brush;

constexpr int kS = kSculptResolution;

// A solved terrain with the brush switched on and a top view over it in which pixel (i, j) lies
// over sculpt texel (i, 1023 - j).
class BrushModeTest : public BrushTest {
 protected:
  void SetUp() override {
    BrushTest::SetUp();
    terrain = std::make_unique<SolvedTerrain>();
    t = terrain->t;
    const float size = t->size;
    const Matrix3 view = TransMatrix(Point3(0.0f, 0.0f, t->highestZ + size));
    window = GetCOREInterface()->viewports().open(kS, kS, view, size / float(kS - 1));
    brushSwitchOn(t);
    setMode(kRaise);
    t->pblock->SetValue(kBrushRadius, 0, texelRadius(size, kS, 6.0f));
    t->pblock->SetValue(kBrushStrength, 0, 1.0f);
  }
  void TearDown() override {
    leaveBrushMode();
    GetCOREInterface()->viewports().close(window);
    terrain.reset();
    BrushTest::TearDown();
  }
  void setMode(int mode) { t->pblock->SetValue(kBrushMode, 0, mode); }
  // The screen point over sculpt texel (x, y).
  static IPoint2 over(int x, int y) { return {x, kS - 1 - y}; }
  float step() const { return t->pblock->GetFloat(kBrushRadius) * 0.04f; }
  float offset(int x, int y) const {
    return t->sculptGrid.empty() ? 0.0f : t->sculptGrid[sculptIndex(x, y)];
  }

  std::unique_ptr<SolvedTerrain> terrain;
  TerrainObject* t = nullptr;
  ViewWindow window = 0;
  ViewportMouse& mouse = theViewportMouse();
};

TEST_F(BrushModeTest, PressDragReleaseIsOneUndoStepWithADabPerEvent) {
  ASSERT_EQ(GetCOREInterface()->commandModes().GetCommandMode(), &brushMode());
  const int solves = t->viewSolveCount;
  mouse.press(window, over(200, 300));
  EXPECT_TRUE(brushMouse().strokeActive());
  EXPECT_EQ(GetCOREInterface()->lastRedrawFlags(), kRedrawInteractive);
  mouse.move(window, over(400, 310));
  mouse.move(window, over(600, 700));
  mouse.release(window, over(900, 100));
  EXPECT_FALSE(brushMouse().strokeActive());
  EXPECT_EQ(GetCOREInterface()->lastRedrawFlags(), kRedrawNormal);
  for (const IPoint2& p :
       {IPoint2{200, 300}, IPoint2{400, 310}, IPoint2{600, 700}, IPoint2{900, 100}})
    EXPECT_FLOAT_EQ(offset(p.x, p.y), step()) << p.x << ", " << p.y;
  // Every event after a dab hit the terrain as solved with the dabs before it.
  EXPECT_EQ(t->viewSolveCount, solves + 3);
  EXPECT_TRUE(materialRefreshPending(t));

  EXPECT_EQ(theHold().undoCount(), 1);
  EXPECT_EQ(theHold().undoName(), "Terrain brush");
  ASSERT_TRUE(theHold().Undo());
  EXPECT_TRUE(t->sculptGrid.empty());
  ASSERT_TRUE(theHold().Redo());
  EXPECT_FLOAT_EQ(offset(600, 700), step());
}

TEST_F(BrushModeTest, APressThatMissesAppliesNothing) {
  // Sculpt: the stroke's record is made at the press, so the missed stroke is still one step.
  mouse.press(window, {-300, 500});
  mouse.move(window, {-200, 500});
  mouse.release(window, {-200, 520});
  EXPECT_TRUE(t->sculptGrid.empty());
  EXPECT_EQ(theHold().undoCount(), 1);
  EXPECT_FALSE(brushMouse().strokeActive());

  // Paint: nothing was touched, so there is no step at all.
  setMode(kPaintLayer);
  const int revision = t->paintRevision;
  mouse.press(window, {2000, 500});
  mouse.release(window, {2000, 500});
  EXPECT_EQ(t->paintRevision, revision);
  EXPECT_EQ(theHold().undoCount(), 1);
  EXPECT_TRUE(allZero(t->paintTexels));
}

TEST_F(BrushModeTest, PressingOffTheTerrainSculptsFromTheFirstHitAndKeepsTheFlattenHeight) {
  setMode(kFlatten);
  mouse.press(window, over(500, 500));
  mouse.release(window, over(500, 500));
  const float started = brushMouse().flattenHeight();
  EXPECT_NE(started, 0.0f);

  setMode(kRaise);
  mouse.press(window, {-50, 400});
  EXPECT_EQ(brushMouse().flattenHeight(), started);
  mouse.move(window, over(100, 100));
  mouse.release(window, over(100, 100));
  EXPECT_FLOAT_EQ(offset(100, 100), 2.0f * step());  // the drag onto it and the release
  EXPECT_EQ(theHold().undoCount(), 2);
}

TEST_F(BrushModeTest, RightClickOrAbortEndsTheStrokeAsOneStep) {
  mouse.press(window, over(300, 300));
  mouse.rightClick(window, over(300, 300));
  EXPECT_FALSE(brushMouse().strokeActive());
  EXPECT_EQ(theHold().undoCount(), 1);
  mouse.move(window, over(700, 700));  // a free move now: no dab
  EXPECT_EQ(offset(700, 700), 0.0f);

  mouse.press(window, over(800, 800));
  mouse.abort(window);
  EXPECT_FALSE(brushMouse().strokeActive());
  EXPECT_EQ(theHold().undoCount(), 2);
  EXPECT_FLOAT_EQ(offset(800, 800), step());

  // A right click with no stroke only leaves the callback.
  EXPECT_EQ(brushMouse().proc(window, kMouseRightClick, 0, 0, over(10, 10)), 0);
  EXPECT_EQ(theHold().undoCount(), 2);
}

TEST_F(BrushModeTest, TheCursorSaysWhetherTheBrushMeetsTheTerrain) {
  mouse.move(window, over(512, 512));
  EXPECT_EQ(currentCursor(), CursorShape::kCross);
  mouse.move(window, {-10, 10});
  EXPECT_EQ(currentCursor(), CursorShape::kNo);
  EXPECT_FALSE(brushMouse().strokeActive());
  // A window that is not open gives no hit.
  EXPECT_FALSE(brushHit(window + 1000, over(512, 512)).has_value());
  const std::optional<Point3> hit = brushHit(window, over(512, 512));
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->x, (512.0f / 1023.0f - 0.5f) * t->size, 1e-3f);
}

TEST_F(BrushModeTest, RaysReachTheTerrainThroughItsNodeTransform) {
  // The terrain turned and moved; a view laid over its own top keeps pixel (i, j) over texel
  // (i, 1023 - j), so the dab lands there in the terrain's own space.
  Matrix3 tm = RotateZMatrix(0.7f) * RotateXMatrix(0.2f);
  tm.SetTrans(Point3(300.0f, -120.0f, 40.0f));
  terrain->node->SetNodeTM(0, tm);
  const float size = t->size;
  const Matrix3 view = TransMatrix(Point3(0.0f, 0.0f, t->highestZ + size)) * tm;
  const ViewWindow turned =
      GetCOREInterface()->viewports().open(kS, kS, view, size / float(kS - 1));
  mouse.press(turned, over(300, 400));
  mouse.release(turned, over(300, 400));
  EXPECT_NEAR(offset(300, 400), 2.0f * step(), 1e-4f);
  EXPECT_EQ(offset(301, 700), 0.0f);
  GetCOREInterface()->viewports().close(turned);
}

TEST_F(BrushModeTest, ModeSwitchAndCheckMark) {
  BrushMode& m = brushMode();
  EXPECT_EQ(m.Class(), 10);
  EXPECT_EQ(m.SuperMode(), 0);
  EXPECT_EQ(m.ID(), 32321);
  int points = 0;
  EXPECT_EQ(m.MouseProc(&points), &brushMouse());
  EXPECT_EQ(points, 2);
  EXPECT_EQ(m.ChangeFGProc(), changeForegroundSelected());
  EXPECT_FALSE(m.ChangeFG(&m));
  EXPECT_TRUE(m.ChangeFG(nullptr));

  CommandModeStack& stack = GetCOREInterface()->commandModes();
  const int depth = stack.size();
  brushSwitchOn(t);  // already active: not pushed again
  EXPECT_EQ(stack.size(), depth);
  leaveBrushMode();
  EXPECT_EQ(stack.GetCommandMode(), nullptr);
  EXPECT_EQ(brushTarget(), nullptr);
  EXPECT_FALSE(brushModeActive());
  EXPECT_EQ(brushMouse().proc(window, kMousePoint, 0, 0, over(5, 5)), 0);  // no target

  setToolsRolloutOpen(true);
  brushSwitchOn(t);
  EXPECT_TRUE(brushSwitchChecked());
  leaveBrushMode();
  EXPECT_FALSE(brushSwitchChecked());
  setToolsRolloutOpen(false);
  brushSwitchOn(t);
}

TEST_F(BrushModeTest, ADyingTargetLeavesNoDanglingStroke) {
  mouse.press(window, over(300, 300));
  terrain.reset();
  EXPECT_EQ(brushTarget(), nullptr);
  mouse.move(window, over(310, 300));
  EXPECT_FALSE(brushMouse().strokeActive());
  EXPECT_FALSE(theHold().Holding());
}

TEST_F(BrushModeTest, ToolsPaintStampsThroughTheBrush) {
  struct Case {
    int layer;
    int x;  // paint texel column of the stamp, row 900
    bool done;
    std::vector<uint8_t> texel;  // the stamp's centre texel afterwards
  };
  const Case cases[] = {
      {3, 200, true, {0, 0, 153, 0, 0, 0, 0, 0}},
      {1, 400, true, {153, 0, 0, 0, 0, 0, 0, 0}},
      {8, 600, true, {0, 0, 0, 0, 0, 0, 0, 153}},
      {0, 200, true, {0, 0, 61, 0, 0, 0, 0, 0}},  // erases where layer 3 was painted
      {9, 800, false, {}},
      {-1, 800, false, {}},
  };
  for (const Case& c : cases) {
    const int steps = theHold().undoCount();
    const std::vector<uint8_t> before = t->paintTexels;
    std::string error;
    const FPValue r = callFunction(
        terrainTools(), "paint",
        {terrain->node, c.layer, float(c.x) / 2047.0f, 900.0f / 2047.0f, 30.0f, 1.0f}, &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(std::get<bool>(r), c.done) << c.layer;
    if (!c.done) {
      EXPECT_EQ(t->paintTexels, before);
      EXPECT_EQ(theHold().undoCount(), steps);
      continue;
    }
    EXPECT_EQ(theHold().undoCount(), steps + 1);
    EXPECT_EQ(theHold().undoName(), "Terrain brush");
    const uint8_t* texel = texelOf(*t, c.x, 900);
    EXPECT_EQ(std::vector<uint8_t>(texel, texel + 8), c.texel) << "layer " << c.layer;
  }
  const float u = 0.5f, v = 0.5f;
  std::string error;
  EXPECT_FALSE(std::get<bool>(callFunction(
      terrainTools(), "paint", {static_cast<INode*>(nullptr), 1, u, v, 30.0f, 1.0f}, &error)));
  const auto& functions = terrainTools().functions();
  const auto it = std::find_if(functions.begin(), functions.end(),
                               [](const FPFunctionDef& f) { return f.name == "paint"; });
  ASSERT_NE(it, functions.end());
  const FPFunctionDef& paint = *it;
  EXPECT_EQ(paint.id, 4);
  EXPECT_EQ(paint.name, "paint");
  ASSERT_EQ(paint.args.size(), 6u);
  EXPECT_EQ(paint.args[0].name, "terrain");
  EXPECT_EQ(paint.args[5].name, "strength");
}

TEST_F(BrushModeTest, AStampIsOneStepAtTheGroundUnderIt) {
  const float u = 250.0f / 1023.0f, v = 600.0f / 1023.0f;
  brushStamp(*t, kRaise, 0, u, v, texelRadius(t->size, kS, 6.0f), 0.5f);
  EXPECT_FLOAT_EQ(offset(250, 600), step() * 0.5f);
  EXPECT_EQ(theHold().undoCount(), 1);
  // Flatten towards the ground under the stamp moves the texel there by (almost) nothing.
  t->UpdateMesh(0);
  brushStamp(*t, kFlatten, 0, u, v, texelRadius(t->size, kS, 6.0f), 1.0f);
  EXPECT_NEAR(offset(250, 600), step() * 0.5f, 1e-3f);
  ASSERT_TRUE(theHold().Undo());
  ASSERT_TRUE(theHold().Undo());
  EXPECT_TRUE(t->sculptGrid.empty());
}

}  // namespace
