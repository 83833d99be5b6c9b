// Mesh caching of procedural objects: the cache is rebuilt only outside its validity interval.
#include "host/simple_object.h"

#include "host/node.h"
#include "host/render_items.h"
#include "host/triobj.h"
#include "host/viewport.h"

// Pixels around the picked point within which a face edge still hits.
constexpr int kHitMargin = 4;

// Everything below that reads mesh or ivalid calls this first. BuildMesh has to leave ivalid
// containing t, otherwise the mesh is rebuilt on every use.
void SimpleObject2::UpdateMesh(TimeValue t) {
  if (!ivalid.InInterval(t)) BuildMesh(t);
}

Mesh& SimpleObject2::GetMesh(TimeValue t) {
  UpdateMesh(t);
  return mesh;
}

Interval SimpleObject2::ObjectValidity(TimeValue t) {
  UpdateMesh(t);
  // The interval means something only after the update, since a change leaves it empty until the
  // next build.
  return ivalid;
}

bool SimpleObject2::CanConvertToType(const Class_ID& type) {
  return type == triObjectClassID;
}

Object* SimpleObject2::ConvertToType(TimeValue t, const Class_ID& type) {
  if (type != triObjectClassID) return nullptr;
  UpdateMesh(t);
  TriObject* tri = CreateNewTriObject();
  // The result gets its own copy, so editing it does not touch the cache.
  tri->mesh = mesh;
  return tri;
}

Mesh* SimpleObject2::GetRenderMesh(TimeValue t, INode*, View&, bool& needDelete) {
  UpdateMesh(t);
  // The caller receives the cache itself and must not delete it; a later rebuild changes what the
  // pointer shows.
  needDelete = false;
  return &mesh;
}

bool SimpleObject2::UpdatePerNodeItems(const UpdateDisplayContext& display, UpdateNodeContext&,
                                       RenderItemContainer& items) {
  UpdateMesh(display.time);
  items.AddRenderItem(CustomRenderItemHandle(new MeshRenderItem(mesh)));
  return true;
}

int SimpleObject2::HitTest(TimeValue t, INode* inode, int type, int crossing, int, const IPoint2* p,
                           ViewExp* vpt) {
  if (!inode || !vpt || !p) return 0;
  UpdateMesh(t);
  GraphicsWindow* gw = vpt->getGW();
  HitRegion region;
  MakeHitRegion(region, type, crossing != 0, kHitMargin, *p);
  // Saved before picking mode goes on and put back after the loop, which is why a hit breaks out
  // instead of returning.
  const uint32_t saved = gw->getRndLimits();
  gw->setRndLimits((saved | kRndPicking) & ~kRndLighting);
  gw->setHitRegion(&region);
  gw->clearHitCode();
  gw->setTransform(inode->GetObjectTM(t));
  for (const MeshFace& f : mesh.faces) {
    const Point3 corners[3] = {mesh.verts[f.v[0]], mesh.verts[f.v[1]], mesh.verts[f.v[2]]};
    gw->triangle(corners);
    // One face is enough for a yes or no answer, so the rest are not drawn.
    if (gw->checkHitCode()) break;
  }
  const bool hit = gw->checkHitCode();
  gw->setRndLimits(saved);
  return hit ? 1 : 0;
}

void SimpleObject2::GetLocalBoundBox(TimeValue t, INode*, ViewExp*, Box3& box) {
  UpdateMesh(t);
  box = mesh.boundingBox();
}

void SimpleObject2::GetWorldBoundBox(TimeValue t, INode* inode, ViewExp*, Box3& box) {
  UpdateMesh(t);
  // Without a node there is no transform to apply, and the box stays in object space.
  box = inode ? mesh.boundingBox(inode->GetObjectTM(t)) : mesh.boundingBox();
}

bool SimpleObject2::IntersectRay(TimeValue t, const Ray& ray, float& at, Point3& normal) {
  UpdateMesh(t);
  RayHit hit;
  // On a miss, at and normal keep the caller's values.
  if (!mesh.intersectRay(ray, hit)) return false;
  at = hit.at;
  normal = hit.normal;
  return true;
}

RefResult SimpleObject2::NotifyRefChanged(const Interval&, ReferenceTarget*, PartID&,
                                          RefMessage message) {
  if (message == RefMessage::kChange) {
    // Nothing is rebuilt here. The empty interval contains no time, so the next UpdateMesh builds
    // once however many changes came before it.
    ivalid.SetEmpty();
    InvalidateUI();
  }
  return RefResult::kSucceed;
}
