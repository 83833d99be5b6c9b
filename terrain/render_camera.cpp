// The camera search in the order a render sees it; an identity world-to-view transform means the
// view carries no camera of its own.
#include "terrain/render_camera.h"

#include "host/core.h"
#include "host/node.h"
#include "host/view.h"

bool findRenderCamera(TimeValue t, INode* node, const View& view, Point3& position) {
  Interface* ip = GetCOREInterface();
  RenderViewSettings& rv = ip->renderView();
  ViewExp* active = ip->viewports().GetActiveViewExp();
  INode* viewNode = rv.GetRendUseActiveView() ? nullptr : rv.GetRendViewNode();
  if (!view.worldToView.IsIdentity())
    position = Inverse(view.worldToView).GetTrans();
  else if (viewNode)
    position = viewNode->GetNodeTM(t).GetTrans();
  else if (active)
    position = Inverse(active->GetAffineTM()).GetTrans();
  else
    return false;
  if (node) position = position * Inverse(node->GetObjectTM(t));
  return true;
}
