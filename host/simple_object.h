// The procedural geometry base: an object that builds one cached Mesh on demand. The host asks
// for the mesh at a time; when the cache's validity interval does not hold that time the class's
// BuildMesh runs and sets the mesh and ivalid. A change of any referenced target empties ivalid.
#pragma once

#include "host/api.h"
#include "host/class_id.h"
#include "host/mesh.h"
#include "host/object.h"

class TriObject;

class GEOLUME_HOST_API SimpleObject2 : public GeomObject {
 public:
  Mesh mesh;
  Interval ivalid = Interval::Never();

  // Fills mesh for time t and sets ivalid to the interval it holds over.
  virtual void BuildMesh(TimeValue t) = 0;

  // Rebuilds when the cache does not hold t.
  void UpdateMesh(TimeValue t);
  // The mesh at t (rebuilt when needed).
  Mesh& GetMesh(TimeValue t);
  Interval ObjectValidity(TimeValue t) override;
  // Marks the cache invalid, so the next request rebuilds it.
  void InvalidateMesh() { ivalid.SetEmpty(); }

  // Triangle objects are what every geometry object converts to.
  virtual bool CanConvertToType(const Class_ID& type);
  // A new triangle object holding a copy of the mesh at t; null for any other type.
  virtual Object* ConvertToType(TimeValue t, const Class_ID& type);

  // The mesh at t itself (the caller must not delete it).
  Mesh* GetRenderMesh(TimeValue t, INode* inode, View& view, bool& needDelete) override;

  // One item drawing the mesh.
  bool UpdatePerNodeItems(const UpdateDisplayContext& display, UpdateNodeContext& node,
                          RenderItemContainer& items) override;
  // The mesh hit test: every face projected through inode's object transform into vpt and
  // tested against a point region with a 4-pixel margin.
  int HitTest(TimeValue t, INode* inode, int type, int crossing, int flags, const IPoint2* p,
              ViewExp* vpt) override;
  // Box of the mesh at t in object space, and through inode's object transform (object space
  // without a node).
  void GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) override;
  void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) override;

  // The nearest hit of ray (object space) on the mesh at t: distance along the ray in units of
  // its direction's length and the hit face's normal. False when the ray misses.
  virtual bool IntersectRay(TimeValue t, const Ray& ray, float& at, Point3& normal);

  // Redraws the controls of open rollouts (nothing by default).
  virtual void InvalidateUI() {}

  // Any change of a referenced target empties ivalid and redraws the rollouts; the change passes
  // on to this object's dependents.
  RefResult NotifyRefChanged(const Interval& changeInt, ReferenceTarget* target, PartID& part,
                             RefMessage message) override;
};
