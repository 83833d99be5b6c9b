// Scene objects. An Object is what a node shows; the host has no modifier stacks, so a node's
// object is also its base object. Geometry classes derive from GeomObject (the procedural
// base with a cached mesh builds on it).
#pragma once

#include <string>

#include "host/api.h"
#include "host/reference.h"

class GEOLUME_HOST_API Object : public ReferenceTarget {
 public:
  // The object at the bottom of the node's stack.
  virtual Object* FindBaseObject() { return this; }
  // The interval over which the object's current result stays valid.
  virtual Interval ObjectValidity(TimeValue t) {
    (void)t;
    return Interval::Forever();
  }
  virtual std::string GetObjectName() { return GetClassName(); }
  // Bracket a render; the host calls them on every object in the scene. Return 0.
  virtual int RenderBegin(TimeValue t, uint32_t flags) {
    (void)t, (void)flags;
    return 0;
  }
  virtual int RenderEnd(TimeValue t) {
    (void)t;
    return 0;
  }
};

class GEOLUME_HOST_API GeomObject : public Object {
 public:
  SClass_ID SuperClassID() override { return kGeomObjectClassId; }
};

// What evaluating a node gives: the object at the top of its (here: one-element) stack.
struct ObjectState {
  Object* obj = nullptr;
};
