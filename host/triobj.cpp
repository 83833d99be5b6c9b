// Triangle object: creation and cloning; the mesh is copied whole.
#include "host/triobj.h"

ReferenceTarget* TriObject::Clone(RemapDir& remap) {
  TriObject* copy = CreateNewTriObject();
  copy->mesh = mesh;
  BaseClone(this, copy, remap);
  return copy;
}

TriObject* CreateNewTriObject() {
  return new TriObject();
}
