// Undo of painting by 64 x 64-texel tiles: while tile recording is on, the first dab that touches
// a tile saves its bytes once; the stroke's end hands the saved tiles to the undo hold as one
// PaintRestore. A tile's bytes are its rows top to bottom, each the texels of its columns (edge
// tiles are narrower or shorter when R is not a multiple of 64). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/hold.h"
#include "terrain/terrain_object.h"

namespace brush {

constexpr int kPaintTile = 64;

inline uint32_t paintTileKey(int tx, int ty) {
  return static_cast<uint32_t>(tx) + 65536u * static_cast<uint32_t>(ty);
}

// The bytes of tile (tx, ty) of R x R texels; empty for a tile outside the grid.
std::vector<uint8_t> readPaintTile(const std::vector<uint8_t>& texels, int r, int tx, int ty);
// Writes bytes back into tile (tx, ty) row by row, stopping early when they run out.
void writePaintTile(std::vector<uint8_t>& texels, int r, int tx, int ty,
                    const std::vector<uint8_t>& bytes);

// While tile recording is on, saves tile (tx, ty) unless this stroke saved it already.
void recordTile(TerrainObject& terrain, int tx, int ty);
// Ends tile recording: the saved tiles go into the undo hold as one PaintRestore (when there
// are any and the host is holding); the stroke tile map is emptied either way.
void finishPaintRecord(TerrainObject& terrain);
// Sets every painted byte to 0 (undoably while the host is holding); a terrain without paint
// records nothing.
void clearPaint(TerrainObject& terrain);

// Undo record of one paint stroke: the tiles as they were before it, and after it once undone.
// It does nothing once the paint resolution has changed or the paint is gone.
class PaintRestore : public RestoreObj {
 public:
  PaintRestore(TerrainObject* terrain, int resolution, PaintTileMap undoTiles);
  void Restore(bool isUndo) override;
  void Redo() override;
  size_t Size() override;
  std::string Description() override { return "OrvashelTerrain paint"; }
  ReferenceTarget* Owner() override { return terrain_; }

  int resolution() const { return resolution_; }
  const PaintTileMap& undoTiles() const { return undo_; }

 private:
  // Writes tiles back in ascending key order, first saving the current bytes into the redo map
  // when save is set.
  void restoreTiles(const PaintTileMap& tiles, bool save);
  TerrainObject* terrain_;
  int resolution_;
  PaintTileMap undo_;
  PaintTileMap redo_;
};

}  // namespace brush
