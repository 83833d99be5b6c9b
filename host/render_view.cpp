// The render view node is kept by handle and looked up in the scene on every request.
#include "host/render_view.h"

#include "host/scene.h"

INode* RenderViewSettings::GetRendViewNode() const {
  return viewNodeHandle_ != 0 ? theScene().GetINodeByHandle(viewNodeHandle_) : nullptr;
}

void RenderViewSettings::SetRendViewNode(INode* node) {
  viewNodeHandle_ = node ? node->GetHandle() : 0;
}
