// Views and viewports of the stand-in host: projection of view-space points, the look-at frame,
// point hit tests of segments and triangles, picking nodes by their objects' hit tests, the
// recording draw context and render items, the render view node and mesh bounding boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "host/core.h"
#include "host/draw_context.h"
#include "host/node_pick.h"
#include "host/render_items.h"
#include "host/scene.h"
#include "host/simple_object.h"
#include "host/view.h"
#include "host/viewport.h"

namespace {

constexpr float kRightAngle = 1.5707964f;

void expectNear(const Point3& a, const Point3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A square of side 2 around the object origin in the XY plane, two faces.
class Square : public SimpleObject2 {
 public:
  Class_ID ClassID() override { return {0x5a5a0001, 0x5a5a0002}; }
  std::string GetClassName() override { return "Square"; }
  void BuildMesh(TimeValue) override {
    mesh.verts = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh.faces.resize(2);
    mesh.faces[0].set(0, 1, 2, kEdgeVisibleAll, 1, 0);
    mesh.faces[1].set(0, 2, 3, kEdgeVisibleAll, 1, 0);
    mesh.invalidateGeometry();
    mesh.invalidateTopology();
    ivalid = Interval::Forever();
  }
};

// A viewport of 201 x 201 pixels a tenth of a unit wide, looking straight down from z = 10:
// world (x, y, z) lands on pixel (100 + 10 x, 100 - 10 y).
ViewWindow openTopView() {
  return GetCOREInterface()->viewports().open(201, 201, TransMatrix({0, 0, 10}), 0.1f);
}

class ViewportTest : public ::testing::Test {
 protected:
  void SetUp() override { theScene().clear(); }
  void TearDown() override {
    theScene().clear();
    GetCOREInterface()->viewports().closeAll();
  }
};

TEST(ViewTest, PerspectiveAndParallelProjection) {
  View persp;
  persp.screenW = 200;
  persp.screenH = 100;
  persp.fov = kRightAngle;  // focal length 100 pixels
  View parallel = persp;
  parallel.projType = kProjParallel;
  parallel.pixelSize = 2.0f;
  const struct {
    const View* view;
    Point3 p;
    float x, y;
  } cases[] = {
      {&persp, {0, 0, -10}, 100, 50},    {&persp, {10, 0, -10}, 200, 50},
      {&persp, {0, 5, -10}, 100, 0},     {&persp, {-4, -2, -20}, 80, 60},
      {&persp, {3, 3, 1}, 100, 50},  // behind the eye: the centre
      {&parallel, {10, 4, -3}, 105, 48},
  };
  for (const auto& c : cases) {
    const Point2 s = c.view->ViewToScreen(c.p);
    EXPECT_NEAR(s.x, c.x, 1e-4f) << c.p.x << "," << c.p.y << "," << c.p.z;
    EXPECT_NEAR(s.y, c.y, 1e-4f) << c.p.x << "," << c.p.y << "," << c.p.z;
  }
}

TEST(ViewTest, LookAtPutsTheTargetAheadAndTheSkyUp) {
  const struct {
    Point3 eye, target;
  } cases[] = {
      {{0, -10, 5}, {0, 0, 0}},
      {{300, 200, 50}, {-20, 10, 0}},
      {{0, 0, 10}, {0, 0, 0}},
      {{1, 2, -8}, {1, 2, 3}},  // looking straight up
  };
  for (const auto& c : cases) {
    const Matrix3 camToWorld = lookAtTransform(c.eye, c.target);
    const Matrix3 worldToView = Inverse(camToWorld);
    expectNear(c.eye * worldToView, {0, 0, 0});
    expectNear(c.target * worldToView, {0, 0, -Length(c.target - c.eye)});
    expectNear(camToWorld.GetTrans(), c.eye);
    // The frame is right-handed and orthonormal.
    expectNear(CrossProd(camToWorld.GetRow(0), camToWorld.GetRow(1)), camToWorld.GetRow(2));
    EXPECT_NEAR(Length(camToWorld.GetRow(0)), 1.0f, 1e-5f);
    EXPECT_NEAR(Length(camToWorld.GetRow(1)), 1.0f, 1e-5f);
    // Unless it looks along the vertical, world +Z shows above the target.
    if (std::fabs(c.eye.x - c.target.x) + std::fabs(c.eye.y - c.target.y) > 0) {
      EXPECT_GT(((c.target + Point3(0, 0, 1)) * worldToView).y, (c.target * worldToView).y);
    }
  }
}

TEST(ViewportHitTest, SegmentsAndTrianglesAgainstAPointWithAMargin) {
  ViewExp vpt(201, 201, TransMatrix({0, 0, 10}), 0.1f);
  GraphicsWindow* gw = vpt.getGW();
  const Point3 segment[2] = {{-1, 0, 0}, {1, 0, 0}};  // pixels (90, 100)..(110, 100)
  const Point3 triangle[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  const Point3 dot[3] = {{3, 3, 0}, {3, 3, 0}, {3, 3, 0}};
  const struct {
    int x, y;
    bool picking;
    const Point3* pts;
    int count;  // 2: segment, 3: triangle
    bool hit;
  } cases[] = {
      {100, 104, true, segment, 2, true},   {100, 105, true, segment, 2, false},
      {114, 100, true, segment, 2, true},   {115, 100, true, segment, 2, false},
      {100, 104, false, segment, 2, false},  // not picking: nothing is tested
      {105, 95, true, triangle, 3, true},   {118, 82, true, triangle, 3, false},
      {98, 95, true, triangle, 3, true},  // within the margin of the left edge
      {131, 70, true, dot, 3, true},        {120, 60, true, dot, 3, false},
  };
  for (const auto& c : cases) {
    HitRegion hr;
    MakeHitRegion(hr, kHitRegionPoint, true, 4, {c.x, c.y});
    gw->setRndLimits(c.picking ? kRndPicking : kRndLighting);
    gw->setHitRegion(&hr);
    gw->clearHitCode();
    gw->setTransform(Matrix3());
    if (c.count == 2)
      gw->polyline(2, c.pts);
    else
      gw->triangle(c.pts);
    EXPECT_EQ(gw->checkHitCode(), c.hit) << c.x << "," << c.y << " count " << c.count;
  }
  // The transform applies: the segment moved 2 units along +y passes pixel row 80.
  gw->setRndLimits(kRndPicking);
  gw->clearHitCode();
  gw->setTransform(TransMatrix({0, 2, 0}));
  HitRegion hr;
  MakeHitRegion(hr, kHitRegionPoint, true, 1, {100, 80});
  gw->setHitRegion(&hr);
  gw->polyline(2, segment);
  EXPECT_TRUE(gw->checkHitCode());
}

TEST_F(ViewportTest, PickingSelectsTheNodeUnderThePointOrNone) {
  ViewExp& vpt = *GetCOREInterface()->viewports().GetViewExp(openTopView());
  INode* square = theScene().CreateObjectNode(new Square(), "Square");
  square->SetNodeTM(0, TransMatrix({5, 0, 0}));  // pixels 140..160 across
  INode* other = theScene().CreateObjectNode(new Square(), "Other");
  other->SetNodeTM(0, TransMatrix({-5, 0, 0}));
  const struct {
    int x, y;
    INode* picked;
  } cases[] = {{150, 100, square},
               {141, 91, square},
               {50, 105, other},
               {100, 100, nullptr},
               {150, 120, nullptr}};
  for (const auto& c : cases) {
    EXPECT_EQ(pickNodeAt(vpt, {c.x, c.y}, 0), c.picked) << c.x << "," << c.y;
    EXPECT_EQ(theScene().GetSelNodeCount(), c.picked ? 1 : 0);
    if (c.picked) {
      EXPECT_EQ(theScene().GetSelNode(0), c.picked);
    }
  }
}

TEST_F(ViewportTest, ActiveViewportIsTheLastOpenedOrTheOneActivated) {
  Viewports& views = GetCOREInterface()->viewports();
  EXPECT_EQ(views.GetActiveViewExp(), nullptr);
  const ViewWindow a = openTopView();
  const ViewWindow b = openTopView();
  EXPECT_EQ(views.GetActiveViewExp(), views.GetViewExp(b));
  views.activate(a);
  EXPECT_EQ(views.GetActiveViewExp(), views.GetViewExp(a));
  views.activate(b + 7);  // not a window: nothing changes
  EXPECT_EQ(views.GetActiveViewExp(), views.GetViewExp(a));
  views.close(a);
  EXPECT_EQ(views.GetActiveViewExp(), views.GetViewExp(b));
  views.close(b);
  EXPECT_EQ(views.GetActiveViewExp(), nullptr);
}

TEST(DrawContextTest, LineListsAreRecordedInWorldSpaceWithTheirColours) {
  DrawContext dc;
  const float pos[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 2}};
  const uint32_t colours[4] = {0xFF102030, 0xFF102030, 0x80FFFFFF, 0x80FFFFFF};
  VertexBufferHandle p = dc.CreateVertexBuffer(12, 4, pos);
  VertexBufferHandle c = dc.CreateVertexBuffer(4, 4, colours);
  ASSERT_TRUE(p && c);
  VertexColorMaterial material;
  ASSERT_TRUE(material.Initialize(dc));
  dc.SetWorldMatrix(TransMatrix({10, 0, 0}));
  dc.SetStreamFormat(material.GetRequiredStreams());
  dc.SetVertexStreams({p, c});
  dc.SetIndexBuffer({});
  // Outside a pass nothing is drawn.
  dc.DrawPrimitive(PrimitiveType::kLineList, 0, 2);
  EXPECT_TRUE(dc.polylines().empty());
  ASSERT_EQ(dc.ActivateMaterial(material), 1);
  dc.ActivatePass(0);
  dc.DrawPrimitive(PrimitiveType::kLineList, 0, 2);
  dc.DrawPrimitive(PrimitiveType::kTriangleList, 0, 7);
  dc.FinishPasses();
  ASSERT_EQ(dc.polylines().size(), 2u);
  expectNear(dc.polylines()[0].points[0], {10, 0, 0});
  expectNear(dc.polylines()[0].points[1], {11, 0, 0});
  expectNear(dc.polylines()[1].points[1], {10, 1, 2});
  EXPECT_EQ(dc.polylines()[0].colour, 0xFF102030u);
  EXPECT_EQ(dc.polylines()[1].colour, 0x80FFFFFFu);
  EXPECT_EQ(dc.trianglesDrawn(), 7);

  // A device that refuses buffers or materials.
  dc.setFailBuffers(true);
  EXPECT_EQ(dc.CreateVertexBuffer(12, 4, pos), nullptr);
  dc.setFailMaterials(true);
  VertexColorMaterial refused;
  EXPECT_FALSE(refused.Initialize(dc));
  EXPECT_EQ(dc.ActivateMaterial(refused), 0);
}

TEST_F(ViewportTest, NodeRedrawRealisesAndDisplaysTheObjectsItems) {
  INode* node = theScene().CreateObjectNode(new Square(), "Square");
  DrawContext dc;
  EXPECT_EQ(drawNode(node, 0, dc), 1);
  EXPECT_EQ(dc.trianglesDrawn(), 2);
  EXPECT_EQ(drawNode(nullptr, 0, dc), 0);
}

TEST_F(ViewportTest, RenderViewNodeIsNoneOnceDeleted) {
  RenderViewSettings& rv = GetCOREInterface()->renderView();
  EXPECT_TRUE(rv.GetRendUseActiveView());
  INode* cam = theScene().CreateObjectNode(nullptr, "Camera");
  rv.SetRendViewNode(cam);
  EXPECT_EQ(rv.GetRendViewNode(), cam);
  theScene().DeleteNode(cam);
  EXPECT_EQ(rv.GetRendViewNode(), nullptr);
  rv.SetRendViewNode(nullptr);
}

TEST_F(ViewportTest, MeshBoundingBoxesInObjectAndWorldSpace) {
  auto* square = new Square();
  INode* node = theScene().CreateObjectNode(square, "Square");
  node->SetNodeTM(0, ScaleMatrix({2, 3, 1}) * TransMatrix({5, 0, 1}));
  Box3 local, world, unplaced;
  square->GetLocalBoundBox(0, node, nullptr, local);
  square->GetWorldBoundBox(0, node, nullptr, world);
  square->GetWorldBoundBox(0, nullptr, nullptr, unplaced);
  expectNear(local.pmin, {-1, -1, 0});
  expectNear(local.pmax, {1, 1, 0});
  expectNear(world.pmin, {3, -3, 1});
  expectNear(world.pmax, {7, 3, 1});
  expectNear(unplaced.pmax, local.pmax);
}

}  // namespace
