// The brush command mode: while it is the host's current mode, the viewport mouse sculpts or
// paints the brush target. A stroke is one press-drag-release; every mouse point or move that
// hits the terrain applies one dab, and the whole stroke is one undo step "Terrain brush".
#pragma once

#include <optional>

#include "host/command_mode.h"
#include "host/geom.h"
#include "host/mouse_input.h"

class TerrainObject;

namespace brush {

// The command mode's id.
constexpr int kBrushModeId = 32321;

class BrushMode : public CommandMode {
 public:
  int Class() override { return kModifyCommandClass; }
  int SuperMode() override { return 0; }
  int ID() override { return kBrushModeId; }
  MouseCallBack* MouseProc(int* numPoints) override;
  ChangeForegroundCallback* ChangeFGProc() override { return changeForegroundSelected(); }
  bool ChangeFG(CommandMode* oldMode) override;
  // Check and uncheck the Tools rollout's brush switch while the rollout is open.
  void EnterMode() override;
  void ExitMode() override;
};

class BrushMouse : public MouseCallBack {
 public:
  int proc(ViewWindow window, int message, int point, int flags, IPoint2 m) override;

  bool strokeActive() const { return strokeActive_; }
  // The height of the point hit when the last stroke that began on the terrain began.
  float flattenHeight() const { return flattenHeight_; }
  // Ends an open stroke: the paint record made, the undo step accepted, the material refresh
  // queued.
  void endStroke();

 private:
  bool strokeActive_ = false;
  float flattenHeight_ = 0.0f;
  TerrainObject* strokeTerrain_ = nullptr;
};

// The plug-in's one mode and mouse callback; the mode leaves the host's stack before the module
// unloads.
BrushMode& brushMode();
BrushMouse& brushMouse();

// Where the ray through screen point m of window meets the brush target's mesh, in the
// terrain's local space; none without a target, a node, a live viewport or a hit.
std::optional<Point3> brushHit(ViewWindow window, IPoint2 m);

}  // namespace brush
