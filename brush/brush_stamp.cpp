// The scripted stamp: the dab is placed at the ground under (u, v), inside an undo hold of its
// own that carries the sculpt record or the paint tiles it touched.
#include "brush/brush_stamp.h"

#include <algorithm>

#include "brush/dab.h"
#include "brush/ground_height.h"
#include "brush/paint_undo.h"
#include "brush/sculpt_undo.h"
#include "host/hold.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"

namespace brush {

void brushStamp(TerrainObject& t, int mode, int layer, float u, float v, float radius,
                float strength) {
  const float size = std::max(t.size, 0.001f);
  const float ground = groundHeight(selectSource(t.query()), t.size, u, v);
  const Point3 point((u - 0.5f) * size, (v - 0.5f) * size, ground);

  theHold().Begin();
  if (isSculptMode(mode)) {
    putSculptRecord(t);
  } else if (isPaintMode(mode)) {
    t.paintTexelsForEdit();
    t.strokeTiles.clear();
    t.tileRecording = true;
  }
  const float hardness = t.pblock ? t.pblock->GetFloat(terrain_param::kBrushHardness, 0) : 0.4f;
  const float noise = t.pblock ? t.pblock->GetFloat(terrain_param::kBrushNoise, 0) : 0.0f;
  applyDab(t, point, ground, mode, layer, radius, strength, hardness, noise);
  if (isPaintMode(mode)) finishPaintRecord(t);
  theHold().Accept(kBrushUndoName);
}

}  // namespace brush
