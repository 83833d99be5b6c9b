// The terrain in the viewport: the host's mesh items plus the mark item, a hit test that also
// sweeps the mark's rectangle, and bounding boxes that include the mark. The rectangle is swept
// by at most 401 lines about three pixels apart, since the mark is mostly empty space between
// thin strokes and a click anywhere on it should select the terrain.
#include <algorithm>
#include <cmath>

#include "host/node.h"
#include "host/viewport.h"
#include "terrain/mark_item.h"
#include "terrain/terrain_object.h"

namespace {

constexpr int kHitMargin = 4;   // pixels
constexpr int kMaxSweep = 400;  // lines across the mark's rectangle, less one

Box3 boxOf(const std::vector<Point3>& points) {
  Box3 box;
  for (const Point3& p : points) box += p;
  return box;
}

}  // namespace

bool TerrainObject::UpdatePerNodeItems(const UpdateDisplayContext& display, UpdateNodeContext& node,
                                       RenderItemContainer& items) {
  const bool ok = SimpleObject2::UpdatePerNodeItems(display, node, items);
  if (!markItem) {
    markItem = new TerrainMarkItem();
    markItem->AddRef();
  }
  markItem->terrain = this;
  items.AddRenderItem(CustomRenderItemHandle(markItem));
  return ok;
}

int TerrainObject::HitTest(TimeValue t, INode* inode, int type, int crossing, int flags,
                           const IPoint2* p, ViewExp* vpt) {
  if (SimpleObject2::HitTest(t, inode, type, crossing, flags, p, vpt)) return 1;
  if (!vpt || !inode || !p) return 0;
  const Box3 box = boxOf(markLines());
  if (box.IsEmpty()) return 0;

  const Matrix3 tm = inode->GetObjectTM(t);
  const float z = box.pmin.z;
  const Point3 p0 = Point3(box.pmin.x, box.pmin.y, z) * tm;
  const Point3 p1 = Point3(box.pmax.x, box.pmin.y, z) * tm;
  const Point3 p2 = Point3(box.pmin.x, box.pmax.y, z) * tm;
  const Point3 p3 = Point3(box.pmax.x, box.pmax.y, z) * tm;

  GraphicsWindow* gw = vpt->getGW();
  HitRegion region;
  MakeHitRegion(region, type, crossing != 0, kHitMargin, *p);
  const uint32_t saved = gw->getRndLimits();
  gw->setRndLimits((saved | kRndPicking) & ~kRndLighting);
  gw->setHitRegion(&region);
  gw->clearHitCode();
  gw->setTransform(Matrix3());

  // Sweep lines about three pixels apart along the rectangle's depth on the screen.
  const Point2 s0 = gw->transPoint(p0), s2 = gw->transPoint(p2);
  const int pixels = int(std::max(std::abs(s2.x - s0.x), std::abs(s2.y - s0.y)));
  const int lines = std::min(pixels / 3 < 1 ? 2 : pixels / 3 + 2, kMaxSweep);
  bool hit = false;
  for (int k = 0; k <= lines && !hit; ++k) {
    const float f = float(k) / float(lines);
    const Point3 line[2] = {p0 + (p2 - p0) * f, p1 + (p3 - p1) * f};
    gw->polyline(2, line);
    hit = gw->checkHitCode();
  }
  gw->setRndLimits(saved);
  return hit ? 1 : 0;
}

void TerrainObject::GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) {
  SimpleObject2::GetLocalBoundBox(t, inode, vpt, box);
  for (const Point3& p : markLines()) box += p;
}

void TerrainObject::GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) {
  SimpleObject2::GetWorldBoundBox(t, inode, vpt, box);
  if (!inode) return;
  const Matrix3 tm = inode->GetObjectTM(t);
  for (const Point3& p : markLines()) box += p * tm;
}
