// The terrain's own scene chunks: the sculpt grid (0x5100, raw float32, written only when some
// value is not exactly 0) and the painted layers (0x5102, an 8-byte header then the texels,
// written only when some byte is not 0). Older scenes carry four-layer paint (0x5101, read only).
// Chunks are untrusted: a length or header that does not match skips the chunk, the rest loads.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "host/allocation_note.h"
#include "host/chunk_io.h"
#include "terrain/terrain_object.h"

namespace {

constexpr uint16_t kSculptChunk = 0x5100;
constexpr uint16_t kOldPaintChunk = 0x5101;
constexpr uint16_t kPaintChunk = 0x5102;

constexpr uint64_t kSculptBytes = kSculptCells * sizeof(float);
constexpr uint64_t kOldPaintBytes = uint64_t(1024) * 1024 * 4;
constexpr int32_t kMinPaintResolution = 2;
constexpr int32_t kMaxPaintResolution = 8192;

bool sculptNeedsSaving(const std::vector<float>& grid) {
  return std::any_of(grid.begin(), grid.end(), [](float v) { return !(v == 0.0f); });
}

bool paintNeedsSaving(const std::vector<uint8_t>& texels) {
  return std::any_of(texels.begin(), texels.end(), [](uint8_t b) { return b != 0; });
}

// What a damaged chunk loses, as the load's warning names it.
constexpr const char* kSculptLost = "OrvashelTerrain sculpt grid (a damaged chunk)";
constexpr const char* kPaintLost = "OrvashelTerrain painted layers (a damaged chunk)";

void loadSculpt(TerrainObject& t, ILoad* in) {
  t.sculptGrid.assign(kSculptCells, 0.0f);
  if (in->CurChunkLength() != kSculptBytes ||
      in->Read(t.sculptGrid.data(), kSculptBytes) != IOResult::kOk) {
    t.sculptGrid.assign(kSculptCells, 0.0f);
    in->noteDropped(kSculptLost);
    return;
  }
  // A damaged or hand-made chunk may hold any bits: the solve takes only finite offsets.
  for (float& v : t.sculptGrid) v = boundedSculptOffset(v);
}

void loadOldPaint(TerrainObject& t, ILoad* in) {
  std::vector<uint8_t> old;
  if (in->CurChunkLength() == kOldPaintBytes) old.resize(kOldPaintBytes);
  if (old.empty() || in->Read(old.data(), old.size()) != IOResult::kOk) {
    in->noteDropped(kPaintLost);
    return;
  }
  t.paintTexels.assign(size_t(1024) * 1024 * kPaintBytesPerTexel, 0);
  t.paintResolution = 1024;
  for (size_t i = 0; i < size_t(1024) * 1024; ++i)
    std::memcpy(&t.paintTexels[i * kPaintBytesPerTexel], &old[i * 4], 4);
}

// The texels of a paint chunk, empty when its header or length is damaged.
std::vector<uint8_t> readPaint(ILoad* in, int32_t& r) {
  int32_t bytesPerTexel = 0;
  if (in->CurChunkLength() < 8 || in->ReadValue(r) != IOResult::kOk ||
      in->ReadValue(bytesPerTexel) != IOResult::kOk)
    return {};
  if (r < kMinPaintResolution || r > kMaxPaintResolution || bytesPerTexel != kPaintBytesPerTexel)
    return {};
  const uint64_t texelBytes = uint64_t(r) * uint64_t(r) * kPaintBytesPerTexel;
  if (in->CurChunkLength() != texelBytes + 8) return {};
  std::vector<uint8_t> texels(texelBytes, 0);
  if (in->Read(texels.data(), texels.size()) != IOResult::kOk) return {};
  return texels;
}

void loadPaint(TerrainObject& t, ILoad* in) {
  int32_t r = 0;
  std::vector<uint8_t> texels = readPaint(in, r);
  if (texels.empty()) {
    in->noteDropped(kPaintLost);
    return;
  }
  t.paintTexels = std::move(texels);
  t.paintResolution = r;
}

}  // namespace

IOResult TerrainObject::Save(ISave* isave) {
  if (sculptNeedsSaving(sculptGrid)) {
    isave->BeginChunk(kSculptChunk);
    isave->Write(sculptGrid.data(), sculptGrid.size() * sizeof(float));
    isave->EndChunk();
  }
  if (paintNeedsSaving(paintTexels)) {
    isave->BeginChunk(kPaintChunk);
    isave->WriteValue(int32_t(paintResolution));
    isave->WriteValue(int32_t(kPaintBytesPerTexel));
    isave->Write(paintTexels.data(), paintTexels.size());
    isave->EndChunk();
  }
  return SimpleObject2::Save(isave);
}

IOResult TerrainObject::Load(ILoad* iload) {
  // A chunk header cut short ends the list; what loaded before it stays.
  while (iload->OpenChunk() == IOResult::kOk) {
    // A chunk whose data does not fit in memory is skipped like a damaged one.
    try {
      switch (iload->CurChunkID()) {
        case kSculptChunk:
          loadSculpt(*this, iload);
          break;
        case kOldPaintChunk:
          loadOldPaint(*this, iload);
          break;
        case kPaintChunk:
          loadPaint(*this, iload);
          break;
        default:
          break;
      }
    } catch (const std::bad_alloc&) {
      host::noteAllocationFailure("a sculpt or paint grid of the scene");
    }
    iload->CloseChunk();
  }
  sculptChanged(false);
  paintChangedEverywhere(false);
  return SimpleObject2::Load(iload);
}
