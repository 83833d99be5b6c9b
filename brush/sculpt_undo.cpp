// Sculpt undo by whole-grid copies: undo puts the copy from the stroke's start back (keeping the
// current grid for redo the first time), redo puts that kept grid back; both raise the sculpt
// revision so the next rebuild solves again.
#include "brush/sculpt_undo.h"

#include "terrain/terrain_object.h"

namespace brush {

LayerRestore::LayerRestore(TerrainObject* terrain, std::vector<float> before)
    : terrain_(terrain), undo_(std::move(before)) {}

ReferenceTarget* LayerRestore::Owner() {
  return terrain_;
}

void LayerRestore::Restore(bool isUndo) {
  if (isUndo) redo_ = terrain_->sculptGrid;
  terrain_->sculptGrid = undo_;
  terrain_->sculptChanged();
}

void LayerRestore::Redo() {
  terrain_->sculptGrid = redo_;
  terrain_->sculptChanged();
}

void putSculptRecord(TerrainObject& t) {
  if (theHold().Holding()) theHold().Put(new LayerRestore(&t, t.sculptGrid));
}

}  // namespace brush
