// The plug-in's published brush switch: what the terrain's Tools rollout button "SCULPT / PAINT
// (brush)" does, for host applications that drive the brush without that rollout. A host finds
// it among the core interfaces by id and calls its virtual operations; the brush itself then
// works through the host's command-mode stack, viewports and mouse.
#pragma once

#include "host/function_publish.h"

class INode;

constexpr Interface_ID kTerrainBrushId{0x5c2a7e93, 0x1e6d9b27};
constexpr const char* kTerrainBrushName = "OrvashelTerrainBrush";

class TerrainBrushInterface : public FPInterface {
 public:
  using FPInterface::FPInterface;

  // The terrain on node becomes the brush target and the brush command mode the host's current
  // mode. False (and nothing changes) when node holds no terrain.
  virtual bool switchOn(INode* node) = 0;
  // Ends an open stroke, removes the brush mode from the host's stack and clears the target.
  virtual void switchOff() = 0;
};

// The interface when the plug-in is loaded, else null.
inline TerrainBrushInterface* terrainBrushInterface() {
  return static_cast<TerrainBrushInterface*>(GetCOREInterface(kTerrainBrushId));
}
