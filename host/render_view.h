// Which view a render is made from: the active viewport (the default), or the node the user
// named as the render view (a camera or any other node, whose transform places the eye).
#pragma once

#include <cstdint>

#include "host/api.h"

class INode;

class GEOLUME_HOST_API RenderViewSettings {
 public:
  bool GetRendUseActiveView() const { return useActiveView_; }
  void SetRendUseActiveView(bool on) { useActiveView_ = on; }
  // The render view node, or null; a node deleted since it was named is none.
  INode* GetRendViewNode() const;
  void SetRendViewNode(INode* node);

 private:
  bool useActiveView_ = true;
  uint32_t viewNodeHandle_ = 0;  // by handle, so a deleted node is never returned
};
