// Point picking through each object's own hit test.
#include "host/node_pick.h"

#include "host/node.h"
#include "host/scene.h"
#include "host/viewport.h"

INode* pickNodeAt(ViewExp& vpt, const IPoint2& p, TimeValue t) {
  Scene& scene = theScene();
  for (INode* node : scene.nodes()) {
    Object* obj = node->GetObjectRef();
    if (obj && obj->HitTest(t, node, kHitRegionPoint, 1, 0, &p, &vpt)) {
      scene.SelectNode(node, true);
      return node;
    }
  }
  scene.ClearSelection();
  return nullptr;
}
