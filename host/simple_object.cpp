// Mesh caching of procedural objects: the cache is rebuilt only outside its validity interval.
#include "host/simple_object.h"

#include "host/triobj.h"

void SimpleObject2::UpdateMesh(TimeValue t) {
  if (!ivalid.InInterval(t)) BuildMesh(t);
}

Mesh& SimpleObject2::GetMesh(TimeValue t) {
  UpdateMesh(t);
  return mesh;
}

Interval SimpleObject2::ObjectValidity(TimeValue t) {
  UpdateMesh(t);
  return ivalid;
}

bool SimpleObject2::CanConvertToType(const Class_ID& type) {
  return type == triObjectClassID;
}

Object* SimpleObject2::ConvertToType(TimeValue t, const Class_ID& type) {
  if (type != triObjectClassID) return nullptr;
  UpdateMesh(t);
  TriObject* tri = CreateNewTriObject();
  tri->mesh = mesh;
  return tri;
}

Box3 SimpleObject2::GetLocalBoundBox(TimeValue t) {
  UpdateMesh(t);
  return mesh.boundingBox();
}

Box3 SimpleObject2::GetWorldBoundBox(TimeValue t, const Matrix3& tm) {
  UpdateMesh(t);
  return mesh.boundingBox(tm);
}

bool SimpleObject2::IntersectRay(TimeValue t, const Ray& ray, float& at, Point3& normal) {
  UpdateMesh(t);
  RayHit hit;
  if (!mesh.intersectRay(ray, hit)) return false;
  at = hit.at;
  normal = hit.normal;
  return true;
}

RefResult SimpleObject2::NotifyRefChanged(const Interval&, ReferenceTarget*, PartID&,
                                          RefMessage message) {
  if (message == RefMessage::kChange) {
    ivalid.SetEmpty();
    InvalidateUI();
  }
  return RefResult::kSucceed;
}
