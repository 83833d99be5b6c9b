// Mouse handling of the brush: the press opens an undo hold and the stroke's undo record (the
// sculpt grid, or tile recording for paint) and remembers the height hit for Flatten; each point
// or move that hits the terrain dabs there with the brush parameters at the current time; the
// release, a right click or an abort ends the stroke as one undo step.
#include "brush/brush_mode.h"

#include "brush/brush_stamp.h"
#include "brush/brush_switch.h"
#include "brush/dab.h"
#include "brush/paint_undo.h"
#include "brush/sculpt_undo.h"
#include "host/core.h"
#include "host/hold.h"
#include "host/node.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"
#include "terrain/tools_rollout_state.h"

namespace brush {

using namespace terrain_param;

namespace {

// Defined in this order so that, when the module unloads, the unloader takes the mode off the
// host's stack (ending an open stroke) while the mode and its callback still exist.
BrushMouse gMouse;
BrushMode gMode;

struct BrushModeUnloader {
  BrushModeUnloader() = default;
  BrushModeUnloader(const BrushModeUnloader&) = delete;
  BrushModeUnloader& operator=(const BrushModeUnloader&) = delete;
  ~BrushModeUnloader() { leaveBrushMode(); }
};
const BrushModeUnloader kUnloader;

}  // namespace

BrushMode& brushMode() {
  return gMode;
}

BrushMouse& brushMouse() {
  return gMouse;
}

MouseCallBack* BrushMode::MouseProc(int* numPoints) {
  if (numPoints) *numPoints = 2;
  return &brushMouse();
}

bool BrushMode::ChangeFG(CommandMode* oldMode) {
  return !oldMode || oldMode->ChangeFGProc() != changeForegroundSelected();
}

void BrushMode::EnterMode() {
  if (toolsRolloutOpen()) setBrushSwitchChecked(true);
}

void BrushMode::ExitMode() {
  if (toolsRolloutOpen()) setBrushSwitchChecked(false);
}

std::optional<Point3> brushHit(ViewWindow window, IPoint2 m) {
  TerrainObject* terrain = brushTarget();
  if (!terrain) return std::nullopt;
  INode* node = firstNodeOf(terrain);
  if (!node) return std::nullopt;
  Interface* core = GetCOREInterface();
  ViewExp* view = core->viewports().GetViewExp(window);
  if (!view) return std::nullopt;
  const Ray world = view->MapScreenToWorldRay(m);
  const TimeValue t = core->GetTime();
  const Matrix3 toLocal = Inverse(node->GetObjectTM(t));
  Ray local;
  local.p = toLocal.PointTransform(world.p);
  local.dir = Normalize(toLocal.VectorTransform(world.dir));
  float at = 0.0f;
  Point3 normal;
  if (!terrain->IntersectRay(t, local, at, normal)) return std::nullopt;
  return local.p + local.dir * at;
}

void BrushMouse::endStroke() {
  if (!strokeActive_) return;
  TerrainObject* terrain = strokeTerrain_ == brushTarget() ? strokeTerrain_ : nullptr;
  if (terrain) finishPaintRecord(*terrain);
  theHold().Accept(kBrushUndoName);
  strokeActive_ = false;
  strokeTerrain_ = nullptr;
  if (terrain) terrain->editFinished();
}

int BrushMouse::proc(ViewWindow window, int message, int point, int, IPoint2 m) {
  TerrainObject* terrain = brushTarget();
  if (!terrain) {
    endStroke();  // the target went away mid-stroke: close the hold it left open
    return 0;
  }
  if (message == kMouseAbort || message == kMouseRightClick) {
    endStroke();
    return 0;
  }
  if (message == kMouseFreeMove) {
    SetCursor(brushHit(window, m) ? CursorShape::kCross : CursorShape::kNo);
    return 1;
  }
  if (message != kMousePoint && message != kMouseMove) return 1;

  std::optional<Point3> hit;
  if (message == kMousePoint && point == 0) {
    endStroke();
    theHold().Begin();
    strokeActive_ = true;
    strokeTerrain_ = terrain;
    const int mode = terrain->pblock ? terrain->pblock->GetInt(kBrushMode, 0) : kRaise;
    if (isSculptMode(mode)) {
      putSculptRecord(*terrain);
    } else if (isPaintMode(mode)) {
      terrain->paintTexelsForEdit();
      terrain->strokeTiles.clear();
      terrain->tileRecording = true;
    }
    hit = brushHit(window, m);
    if (hit) flattenHeight_ = hit->z;
  } else if (strokeActive_) {
    hit = brushHit(window, m);
  }

  Interface* core = GetCOREInterface();
  if (strokeActive_ && hit && terrain->pblock) {
    const TimeValue t = core->GetTime();
    IParamBlock2& b = *terrain->pblock;
    applyDab(*terrain, *hit, flattenHeight_, b.GetInt(kBrushMode, t), b.GetInt(kBrushLayer, t),
             b.GetFloat(kBrushRadius, t), b.GetFloat(kBrushStrength, t),
             b.GetFloat(kBrushHardness, t), b.GetFloat(kBrushNoise, t));
    core->RedrawViews(t, kRedrawInteractive);
  }
  if (message == kMousePoint && point == 1 && strokeActive_) {
    endStroke();
    core->RedrawViews(core->GetTime(), kRedrawNormal);
  }
  return 1;
}

}  // namespace brush
