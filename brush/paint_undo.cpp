// Tile undo of the painted layers. Tiles are keyed tx + 65536·ty and kept in an ordered map, so
// they are saved once per stroke however many dabs cross them and restored in ascending key order.
#include "brush/paint_undo.h"

#include <algorithm>
#include <cstring>

namespace brush {

namespace {

// The texel rectangle of a tile: columns x0 .. x0 + w - 1, rows y0 .. y0 + h - 1.
struct TileRect {
  int x0 = 0, y0 = 0, w = 0, h = 0;
};

TileRect tileRect(int r, int tx, int ty) {
  TileRect t;
  if (tx < 0 || ty < 0) return t;
  t.x0 = tx * kPaintTile;
  t.y0 = ty * kPaintTile;
  if (t.x0 >= r || t.y0 >= r) return TileRect{};
  t.w = std::min(t.x0 + kPaintTile, r) - t.x0;
  t.h = std::min(t.y0 + kPaintTile, r) - t.y0;
  return t;
}

bool holdsGrid(const std::vector<uint8_t>& texels, int r) {
  return r > 0 &&
         texels.size() == static_cast<size_t>(r) * static_cast<size_t>(r) * kPaintBytesPerTexel;
}

size_t texelOffset(int r, int x, int y) {
  return (static_cast<size_t>(y) * static_cast<size_t>(r) + static_cast<size_t>(x)) *
         kPaintBytesPerTexel;
}

}  // namespace

std::vector<uint8_t> readPaintTile(const std::vector<uint8_t>& texels, int r, int tx, int ty) {
  if (!holdsGrid(texels, r)) return {};
  const TileRect t = tileRect(r, tx, ty);
  const size_t rowBytes = static_cast<size_t>(t.w) * kPaintBytesPerTexel;
  std::vector<uint8_t> out(rowBytes * static_cast<size_t>(t.h));
  for (int y = 0; y < t.h; ++y)
    std::memcpy(out.data() + rowBytes * y, texels.data() + texelOffset(r, t.x0, t.y0 + y),
                rowBytes);
  return out;
}

void writePaintTile(std::vector<uint8_t>& texels, int r, int tx, int ty,
                    const std::vector<uint8_t>& bytes) {
  if (!holdsGrid(texels, r)) return;
  const TileRect t = tileRect(r, tx, ty);
  const size_t rowBytes = static_cast<size_t>(t.w) * kPaintBytesPerTexel;
  size_t at = 0;
  for (int y = 0; y < t.h && at < bytes.size(); ++y) {
    const size_t n = std::min(rowBytes, bytes.size() - at);
    std::memcpy(texels.data() + texelOffset(r, t.x0, t.y0 + y), bytes.data() + at, n);
    at += n;
  }
}

void recordTile(TerrainObject& t, int tx, int ty) {
  if (!t.tileRecording) return;
  const uint32_t key = paintTileKey(tx, ty);
  if (t.strokeTiles.count(key)) return;
  t.strokeTiles.emplace(key, readPaintTile(t.paintTexels, t.paintResolution, tx, ty));
}

void finishPaintRecord(TerrainObject& t) {
  if (t.tileRecording && !t.strokeTiles.empty() && theHold().Holding())
    theHold().Put(new PaintRestore(&t, t.paintResolution, std::move(t.strokeTiles)));
  t.strokeTiles.clear();
  t.tileRecording = false;
}

void clearPaint(TerrainObject& t) {
  if (t.paintTexels.empty()) return;
  if (theHold().Holding()) {
    t.strokeTiles.clear();
    t.tileRecording = true;
    const int tiles = (t.paintResolution + kPaintTile - 1) / kPaintTile;
    for (int ty = 0; ty < tiles; ++ty)
      for (int tx = 0; tx < tiles; ++tx) recordTile(t, tx, ty);
    finishPaintRecord(t);
  }
  std::fill(t.paintTexels.begin(), t.paintTexels.end(), uint8_t(0));
  t.paintChangedEverywhere();
}

PaintRestore::PaintRestore(TerrainObject* terrain, int resolution, PaintTileMap undoTiles)
    : terrain_(terrain), resolution_(resolution), undo_(std::move(undoTiles)) {}

void PaintRestore::restoreTiles(const PaintTileMap& tiles, bool save) {
  TerrainObject& t = *terrain_;
  if (resolution_ != t.paintResolution || !holdsGrid(t.paintTexels, resolution_)) return;
  for (const auto& [key, bytes] : tiles) {
    const int tx = static_cast<int>(key % 65536u), ty = static_cast<int>(key / 65536u);
    if (save) redo_[key] = readPaintTile(t.paintTexels, resolution_, tx, ty);
    writePaintTile(t.paintTexels, resolution_, tx, ty, bytes);
  }
  t.paintChangedEverywhere();
}

void PaintRestore::Restore(bool isUndo) {
  restoreTiles(undo_, isUndo);
}

void PaintRestore::Redo() {
  restoreTiles(redo_, false);
}

size_t PaintRestore::Size() {
  size_t bytes = 0;
  for (const auto& entry : undo_) bytes += entry.second.size();
  return bytes;
}

}  // namespace brush
