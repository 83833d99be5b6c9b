// The brush viewport: its view sits above the terrain's highest point by one terrain side and
// looks straight down the terrain's local -Z, so every ray from a pixel meets the terrain's top
// surface first.
#include "app/brush_view.h"

#include <cmath>

#include "app/cli_common.h"
#include "host/core.h"
#include "host/node.h"
#include "host/param_block.h"
#include "host/simple_object.h"

namespace geolume {

namespace {

SimpleObject2& meshObjectOf(const TerrainSession& session) {
  auto* object = dynamic_cast<SimpleObject2*>(session.terrain);
  if (!object) throw CommandError("the terrain is not a mesh object the viewport can show");
  return *object;
}

float terrainSize(const TerrainSession& session) {
  const ParamDef* def = session.params->GetDesc()->FindParam("size");
  if (!def || def->type != ParamType::kFloat) throw CommandError("the terrain has no size");
  return session.params->GetFloat(def->id, 0);
}

}  // namespace

void showTerrain(const TerrainSession& session) {
  meshObjectOf(session).UpdateMesh(GetCOREInterface()->GetTime());
}

BrushView::BrushView(const TerrainSession& session) {
  const TimeValue t = GetCOREInterface()->GetTime();
  Box3 box;
  meshObjectOf(session).GetLocalBoundBox(t, session.node, nullptr, box);
  size_ = terrainSize(session);
  if (box.IsEmpty() || !(size_ > 0.0f))
    throw CommandError("the terrain has no mesh to show in a viewport");
  objectTM_ = session.node->GetObjectTM(t);
  const Matrix3 viewToWorld = TransMatrix(Point3(0.0f, 0.0f, box.pmax.z + size_)) * objectTM_;
  window_ = GetCOREInterface()->viewports().open(kBrushViewSpan + 1, kBrushViewSpan + 1,
                                                 viewToWorld, size_ / float(kBrushViewSpan));
}

BrushView::~BrushView() {
  GetCOREInterface()->viewports().close(window_);
}

IPoint2 BrushView::screenPoint(float u, float v) const {
  const Point3 local((u - 0.5f) * size_, (v - 0.5f) * size_, 0.0f);
  const ViewExp* view = GetCOREInterface()->viewports().GetViewExp(window_);
  const Point2 s = view->MapWorldToScreen(objectTM_.PointTransform(local));
  // Far-off points stay far off without leaving the range of a screen coordinate.
  auto pixel = [](float x) { return int(std::lround(std::fmax(std::fmin(x, 1.0e9f), -1.0e9f))); };
  return {pixel(s.x), pixel(s.y)};
}

}  // namespace geolume
