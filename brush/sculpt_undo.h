// Undo of sculpting: each stroke's record keeps the whole sculpt grid as it was before the stroke
// (4 MB, taken once at the stroke's start, not per dab) and, once undone, the grid as it was then.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/hold.h"

class TerrainObject;

namespace brush {

class LayerRestore : public RestoreObj {
 public:
  LayerRestore(TerrainObject* terrain, std::vector<float> before);
  void Restore(bool isUndo) override;
  void Redo() override;
  size_t Size() override { return undo_.size() * sizeof(float); }
  std::string Description() override { return "OrvashelTerrain sculpt"; }
  ReferenceTarget* Owner() override;

 private:
  TerrainObject* terrain_;
  std::vector<float> undo_;  // the grid before the stroke (possibly empty)
  std::vector<float> redo_;  // the grid when first undone
};

// Puts a LayerRestore holding a copy of the terrain's sculpt grid into the undo hold, only while
// the host is holding. Called at the start of every sculpt stroke and stamp.
void putSculptRecord(TerrainObject& terrain);

}  // namespace brush
