// The terrain's viewport mark: its layout and line list, when the list is rebuilt, the render
// item drawing it through the host's draw context (and failing quietly), the hit test that takes
// clicks on the mark's rectangle, and the bounding boxes that include it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/core.h"
#include "host/draw_context.h"
#include "host/node.h"
#include "host/node_pick.h"
#include "host/render_items.h"
#include "host/scene.h"
#include "terrain/mark_item.h"
#include "terrain/stroke_font.h"
#include "terrain/terrain_mark.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"

namespace {

using namespace terrain_param;

// Segments of the emblem: five 14-gons, the 24-segment ellipse, two triangles, two 8-gons.
constexpr size_t kEmblemSegments = 5 * 14 + 24 + 2 * 3 + 2 * 8;
// Strokes of "ORVASHEL GEOLUME" in the stroke font.
constexpr size_t kLabelSegments = 4 + 5 + 2 + 3 + 5 + 3 + 4 + 2 + 5 + 4 + 4 + 2 + 3 + 4 + 4;

// A small terrain on a node, built once.
struct MarkTerrain {
  TerrainObject* t;
  INode* node;
  MarkTerrain() {
    t = new TerrainObject();
    node = theScene().CreateObjectNode(t, "Marked");
    IParamBlock2* b = t->pblock;
    b->SetValue(kResolution, 0, 17);
    b->SetValue(kErosionIters, 0, 0);
    b->SetValue(kThermalIters, 0, 0);
    b->SetValue(kDroplets, 0, 0);
    b->SetValue(kUseGpu, 0, 0);
    t->UpdateMesh(0);
  }
  ~MarkTerrain() {
    if (node) theScene().DeleteNode(node);
  }
  MarkTerrain(const MarkTerrain&) = delete;
  MarkTerrain& operator=(const MarkTerrain&) = delete;
};

class Mark : public ::testing::Test {
 protected:
  void SetUp() override { theScene().clear(); }
  void TearDown() override {
    theScene().clear();
    GetCOREInterface()->viewports().closeAll();
  }
};

TEST(MarkLayout, NumbersForASizeOf1000AndScaling) {
  const struct {
    float s, c, ox, oy, labelX, baseline, glyphW, glyphH;
  } cases[] = {
      {1000, 35, -465, -545.5f, -424.75f, -560.2f, 6.51f, 10.5f},
      {2000, 70, -930, -1091, -849.5f, -1120.4f, 13.02f, 21},
  };
  for (const auto& c : cases) {
    const MarkLayout m = markLayout(c.s);
    EXPECT_FLOAT_EQ(m.c, c.c);
    EXPECT_FLOAT_EQ(m.originX, c.ox);
    EXPECT_FLOAT_EQ(m.originY, c.oy);
    EXPECT_FLOAT_EQ(m.originX + m.labelX, c.labelX);
    EXPECT_FLOAT_EQ(m.originY + m.baseline, c.baseline);
    EXPECT_FLOAT_EQ(m.glyphHeight, c.glyphH);
    EXPECT_FLOAT_EQ(strokeGlyphWidth(m.glyphHeight), c.glyphW);

    // The line list: emblem, then the label, whose first glyph O starts with its left stem from
    // the baseline up, then its top bar one glyph width across.
    std::vector<Point3> pts;
    buildMarkLines(c.s, 12.5f, pts);
    ASSERT_EQ(pts.size(), 2 * (kEmblemSegments + kLabelSegments));
    const size_t o = 2 * kEmblemSegments;
    EXPECT_FLOAT_EQ(pts[o].x, c.labelX);
    EXPECT_FLOAT_EQ(pts[o].y, c.baseline);
    EXPECT_FLOAT_EQ(pts[o + 1].x, c.labelX);
    EXPECT_FLOAT_EQ(pts[o + 1].y - pts[o].y, c.glyphH);
    EXPECT_NEAR(pts[o + 3].x - pts[o + 2].x, c.glyphW, 1e-4f);  // positions round at ~500
    // The emblem's first 14-gon starts at angle 0 of its circle; the ellipse at (0.52c, -0.3c).
    const float a = 0.14f * 3.14159265f;
    EXPECT_NEAR(pts[0].x, c.ox - std::cos(a) * 0.62f * c.c + 0.34f * c.c, 1e-3f);
    EXPECT_NEAR(pts[2 * 70].x, c.ox + 0.52f * c.c, 1e-3f);
    EXPECT_NEAR(pts[2 * 70].y, c.oy - 0.3f * c.c, 1e-3f);
    // Flat at the lowest height, in front of the front edge.
    for (const Point3& p : pts) {
      EXPECT_EQ(p.z, 12.5f);
      EXPECT_LT(p.y, -c.s / 2);
    }
  }
  // The label's last glyph E ends one advance per character further right.
  std::vector<MarkSegment> e;
  appendStrokeText("E", 0.0f, 0.0f, 10.0f, e);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_FLOAT_EQ(e[3].x1, 6.2f - 0.2f * 6.2f);  // the middle bar stops short of R
}

TEST_F(Mark, LineListRebuiltOnlyWhenSizeOrLowestHeightChange) {
  MarkTerrain mt;
  const std::vector<Point3> first = mt.t->markLines();
  const int revision = mt.t->markRevision;
  EXPECT_EQ(first.front().z, mt.t->lowestZ);

  const struct {
    ParamId id;
    float value;
    bool rebuilt;
  } cases[] = {
      {kSnowLine, 0.3f, false}, {kCap, 0.0f, false},
      {kSize, 600.0f, true},    {kSeed, 9.0f, true},  // new heights, new lowest point
      {kSnowLine, 0.9f, false},
  };
  for (const auto& c : cases) {
    const int before = mt.t->markRevision;
    const float lowest = mt.t->lowestZ, size = mt.t->size;
    if (c.id == kSeed || c.id == kCap)
      mt.t->pblock->SetValue(c.id, 0, int(c.value));
    else
      mt.t->pblock->SetValue(c.id, 0, c.value);
    mt.t->UpdateMesh(0);
    const std::vector<Point3>& now = mt.t->markLines();
    EXPECT_EQ(mt.t->markRevision - before, c.rebuilt ? 1 : 0) << c.id;
    EXPECT_EQ(c.rebuilt, mt.t->lowestZ != lowest || mt.t->size != size) << c.id;
    EXPECT_EQ(now.front().z, mt.t->lowestZ);
    // Asking again changes nothing.
    mt.t->markLines();
    EXPECT_EQ(mt.t->markRevision - before, c.rebuilt ? 1 : 0) << c.id;
  }
  // The size moved and scaled the mark.
  EXPECT_FLOAT_EQ(mt.t->markLines()[2 * kEmblemSegments].x,
                  markLayout(600).originX + markLayout(600).labelX);
  EXPECT_GT(mt.t->markRevision, revision);
}

TEST_F(Mark, ItemDrawsTheLineListThroughTheDrawContext) {
  MarkTerrain mt;
  mt.node->SetNodeTM(0, TransMatrix({100, 50, 0}));
  DrawContext dc;
  EXPECT_EQ(drawNode(mt.node, 0, dc), 2);  // the mesh and the mark
  ASSERT_NE(mt.t->markItem, nullptr);
  const std::vector<Point3>& pts = mt.t->markLines();
  ASSERT_EQ(dc.polylines().size(), pts.size() / 2);
  for (size_t i = 0; i < dc.polylines().size(); ++i) {
    const DrawContext::Polyline& l = dc.polylines()[i];
    ASSERT_EQ(l.points.size(), 2u);
    EXPECT_EQ(l.colour, kMarkColour);
    EXPECT_FLOAT_EQ(l.points[0].x, pts[2 * i].x + 100);
    EXPECT_FLOAT_EQ(l.points[1].y, pts[2 * i + 1].y + 50);
  }
  EXPECT_EQ(dc.trianglesDrawn(), mt.t->mesh.numFaces());
  EXPECT_EQ(mt.t->markItem->GetPrimitiveCount(), int(pts.size() / 2));

  // Buffers are kept while the mark stays, and remade once it changed.
  TerrainMarkItem* item = mt.t->markItem;
  const VertexBuffer* buffer = item->buffers.at(0).get();
  drawNode(mt.node, 0, dc);
  EXPECT_EQ(item->buffers.at(0).get(), buffer);
  mt.t->pblock->SetValue(kSize, 0, 400.0f);
  mt.t->UpdateMesh(0);
  dc.clearRecord();
  drawNode(mt.node, 0, dc);
  EXPECT_EQ(item->builtRevision, mt.t->markRevision);
  EXPECT_FLOAT_EQ(dc.polylines()[kEmblemSegments].points[0].x,
                  markLayout(400).originX + markLayout(400).labelX + 100);
}

TEST_F(Mark, DrawingFailuresLeaveTheMarkOutAndTheMeshIn) {
  const struct { bool failBuffers, failMaterials; } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    MarkTerrain mt;
    DrawContext dc;
    dc.setFailBuffers(c.failBuffers);
    dc.setFailMaterials(c.failMaterials);
    drawNode(mt.node, 0, dc);
    EXPECT_TRUE(dc.polylines().empty());
    EXPECT_EQ(mt.t->markItem->GetPrimitiveCount(),
              c.failBuffers ? 0 : int(kEmblemSegments + kLabelSegments));
    if (c.failBuffers) {
      EXPECT_EQ(dc.trianglesDrawn(), mt.t->mesh.numFaces());
    }
    // The device recovers: the next redraw draws the mark.
    dc.setFailBuffers(false);
    dc.setFailMaterials(false);
    drawNode(mt.node, 0, dc);
    EXPECT_EQ(dc.polylines().size(), kEmblemSegments + kLabelSegments);
  }
}

TEST_F(Mark, ItemHeldByTheViewportOutlivesItsTerrainAndDrawsNothing) {
  auto mt = std::make_unique<MarkTerrain>();
  RenderItemContainer held;
  UpdateDisplayContext display{0};
  UpdateNodeContext nodeContext{mt->node};
  ASSERT_TRUE(mt->t->UpdatePerNodeItems(display, nodeContext, held));
  ASSERT_EQ(held.GetNumberOfRenderItems(), 2);
  ICustomRenderItem* item = held.GetRenderItem(1);
  EXPECT_EQ(item->refCount(), 2);  // the terrain's and the container's
  mt.reset();
  EXPECT_EQ(item->refCount(), 1);
  DrawContext dc;
  item->Realize(dc);
  item->Display(dc);
  EXPECT_EQ(static_cast<TerrainMarkItem*>(item)->terrain, nullptr);
}

// A viewport looking down on the terrain, about 2.9 units a pixel: pixel coordinates of world
// points follow from it.
struct TopView {
  ViewExp& vpt = *GetCOREInterface()->viewports().GetViewExp(
      GetCOREInterface()->viewports().open(801, 801, TransMatrix({0, -300, 2000}), 2.89f));
  IPoint2 pixel(const Point3& world) const {
    const Point2 s = vpt.MapWorldToScreen(world);
    return {int(s.x + 0.5f), int(s.y + 0.5f)};
  }
};

TEST_F(Mark, ClickOnTheMarkSelectsTheTerrainAndOutsideDoesNot) {
  MarkTerrain mt;
  TopView top;
  const MarkLayout m = markLayout(1000);
  const float z = mt.t->lowestZ;
  const float labelLeft = m.originX + m.labelX, baseline = m.originY + m.baseline;
  const struct {
    Point3 at;
    bool selects;
  } cases[] = {
      {{labelLeft, baseline + 5, z}, true},            // on the O's left stem
      {{labelLeft + 60, baseline + 5, z}, true},       // between strokes, inside the rectangle
      {{m.originX, m.originY - 0.3f * m.c, z}, true},  // inside the emblem's ellipse
      {{0, 0, mt.t->highestZ}, true},                  // on the mesh
      {{300, -560, z}, false},                         // beside the label, off the mesh
      {{labelLeft, m.originY - 60, z}, false},         // below the mark
      {{-700, -560, z}, false},                        // left of the mark
  };
  for (const auto& c : cases) {
    INode* picked = pickNodeAt(top.vpt, top.pixel(c.at), 0);
    EXPECT_EQ(picked, c.selects ? mt.node : nullptr) << c.at.x << "," << c.at.y;
    EXPECT_EQ(theScene().GetSelNodeCount(), c.selects ? 1 : 0);
  }
  // Without a viewport or a node nothing is hit.
  const IPoint2 onLabel = top.pixel({labelLeft, baseline + 5, z});
  EXPECT_EQ(mt.t->HitTest(0, nullptr, kHitRegionPoint, 1, 0, &onLabel, &top.vpt), 0);
  EXPECT_EQ(mt.t->HitTest(0, mt.node, kHitRegionPoint, 1, 0, &onLabel, nullptr), 0);
}

TEST_F(Mark, BoundingBoxesIncludeTheMark) {
  MarkTerrain mt;
  mt.node->SetNodeTM(0, TransMatrix({100, 0, 10}));
  Box3 mark;
  for (const Point3& p : mt.t->markLines()) mark += p;
  Box3 local, world;
  mt.t->GetLocalBoundBox(0, mt.node, nullptr, local);
  mt.t->GetWorldBoundBox(0, mt.node, nullptr, world);
  // The mark lies below the front edge; the mesh reaches the other edges.
  EXPECT_FLOAT_EQ(local.pmin.y, mark.pmin.y);
  EXPECT_LT(local.pmin.y, -500.0f);
  EXPECT_FLOAT_EQ(local.pmax.y, 500.0f);
  EXPECT_FLOAT_EQ(local.pmin.x, -500.0f);
  EXPECT_FLOAT_EQ(world.pmin.y, mark.pmin.y);
  EXPECT_FLOAT_EQ(world.pmin.x, -400.0f);
  EXPECT_FLOAT_EQ(world.pmax.x, 600.0f);
  EXPECT_FLOAT_EQ(world.pmin.z, local.pmin.z + 10);
}

}  // namespace
