// The terrain's own scene chunks: what is written and when, byte-identical round trips, the
// older four-layer paint, and damaged chunks that are skipped while the rest loads. The chunk
// layouts are built here byte by byte from their documented layout, not through the terrain's code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "host/chunk_io.h"
#include "host/class_directory.h"
#include "host/node.h"
#include "host/scene.h"
#include "host/scene_file.h"
#include "host/shape.h"
#include "terrain/terrain_desc.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"

namespace {

constexpr uint16_t kSculpt = 0x5100;
// Only ever loaded: a terrain that reads this chunk saves its paint under kPaint.
constexpr uint16_t kOldPaint = 0x5101;
constexpr uint16_t kPaint = 0x5102;
// 1024 x 1024 cells of one 4-byte float. The older paint has the same size, 1024 x 1024 texels
// with four layers of one byte, so this constant serves both chunks.
constexpr size_t kSculptBytes = 4194304;

// A chunk as raw bytes, so that tests can also build ones the terrain would never write.
struct Chunk {
  uint16_t id;
  std::vector<uint8_t> payload;
};

// The top-level chunks of bytes written by ISave.
std::vector<Chunk> chunksOf(const std::vector<uint8_t>& bytes) {
  std::vector<Chunk> out;
  ILoad in(bytes.data(), bytes.size());
  while (in.OpenChunk() == IOResult::kOk) {
    // Id and length belong to the chunk that is open now, so both are taken before CloseChunk
    // moves on.
    Chunk c{in.CurChunkID(), std::vector<uint8_t>(in.CurChunkLength())};
    EXPECT_EQ(in.Read(c.payload.data(), c.payload.size()), IOResult::kOk);
    out.push_back(std::move(c));
    in.CloseChunk();
  }
  return out;
}

std::vector<uint8_t> saveOf(TerrainObject& t) {
  ISave s;
  EXPECT_EQ(t.Save(&s), IOResult::kOk);
  // Every chunk that Save begins must also be ended; one left open would leave the file's nesting
  // broken.
  EXPECT_EQ(s.openChunks(), 0);
  return s.bytes();
}

// Load has to report success for damaged chunks as well, since they are skipped. The reader works
// on the caller's bytes, which must stay alive for the whole call.
void loadInto(TerrainObject& t, const std::vector<uint8_t>& bytes) {
  ILoad in(bytes.data(), bytes.size());
  EXPECT_EQ(t.Load(&in), IOResult::kOk);
}

// Builds a paint chunk: resolution and bytes per texel as 4-byte integers, then the texels. The
// texel length is passed separately so that it can contradict the header. A correct one is
// paintPayload(2, 8, 32), as 2 x 2 x 8 = 32, which gives 40 bytes in all.
std::vector<uint8_t> paintPayload(int32_t r, int32_t bytesPerTexel, size_t texelBytes,
                                  uint8_t fill = 7) {
  std::vector<uint8_t> p(8 + texelBytes, fill);
  std::memcpy(p.data(), &r, 4);
  std::memcpy(p.data() + 4, &bytesPerTexel, 4);
  return p;
}

// Writes the chunks in the order given and checks nothing, so damaged and valid ones can be mixed.
std::vector<uint8_t> fileOf(const std::vector<Chunk>& chunks) {
  ISave s;
  for (const Chunk& c : chunks) {
    s.BeginChunk(c.id);
    s.Write(c.payload.data(), c.payload.size());
    s.EndChunk();
  }
  return s.bytes();
}

TEST(TerrainPersist, UntouchedOrAllZeroDataWritesNoChunk) {
  TerrainObject t;
  EXPECT_TRUE(saveOf(t).empty());
  t.sculptGrid.assign(kSculptCells, 0.0f);
  // Its sign bit is set, so a test for all-zero bytes would see data here; comparing as floats
  // does not.
  t.sculptGrid[7] = -0.0f;  // equal to 0
  t.paintResolution = 1024;
  t.paintTexels.assign(size_t(1024) * 1024 * 8, 0);
  EXPECT_TRUE(saveOf(t).empty());

  // Painted and then erased again: still nothing, and a reload has no paint.
  TerrainObject loaded;
  loadInto(loaded, saveOf(t));
  EXPECT_TRUE(loaded.paintTexels.empty());
  EXPECT_TRUE(loaded.sculptGrid.empty());
}

TEST(TerrainPersist, ChunkLayoutsAndOrder) {
  TerrainObject t;
  t.sculptGrid.assign(kSculptCells, 0.0f);
  // Cell (3, 2) is index 3 + 1024 * 2 = 2051, so its value starts at byte 8204 of the chunk.
  t.sculptGrid[3 + 1024 * 2] = std::numeric_limits<float>::quiet_NaN();  // NaN counts as not 0
  t.paintResolution = 2;
  t.paintTexels.assign(2 * 2 * 8, 0);
  // Byte 3 * 8 + 5 = 29 of the texels, which is byte 37 of the chunk once the 8-byte header is
  // counted.
  t.paintTexels[(1 + 2 * 1) * 8 + 5] = 77;  // texel (1, 1), layer 6
  const std::vector<Chunk> chunks = chunksOf(saveOf(t));
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].id, kSculpt);
  ASSERT_EQ(chunks[0].payload.size(), kSculptBytes);
  float v;
  std::memcpy(&v, &chunks[0].payload[(3 + 1024 * 2) * 4], 4);
  EXPECT_TRUE(std::isnan(v));
  EXPECT_EQ(chunks[1].id, kPaint);
  ASSERT_EQ(chunks[1].payload.size(), 8u + 32u);
  int32_t r, b;
  std::memcpy(&r, &chunks[1].payload[0], 4);
  std::memcpy(&b, &chunks[1].payload[4], 4);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(b, 8);
  EXPECT_EQ(chunks[1].payload[8 + (1 + 2 * 1) * 8 + 5], 77);
}

TEST(TerrainPersist, SaveThenLoadIsByteIdentical) {
  TerrainObject t;
  t.sculptGrid.resize(kSculptCells);
  for (size_t i = 0; i < kSculptCells; ++i) t.sculptGrid[i] = std::sin(float(i) * 0.001f) * 40.0f;
  // Compared with memcmp below, a lost minus sign shows up; comparing floats would take -0 and 0
  // as equal.
  t.sculptGrid[0] = -0.0f;
  t.paintResolution = 2048;
  t.paintTexels.resize(size_t(2048) * 2048 * 8);
  // The multiplication comes before the shift, and the cast keeps the low byte. The varied bytes
  // make texels that were moved or swapped visible.
  for (size_t i = 0; i < t.paintTexels.size(); ++i)
    t.paintTexels[i] = uint8_t(i * 2654435761u >> 24);

  TerrainObject loaded;
  const int sculptRev = loaded.sculptRevision, paintRev = loaded.paintRevision;
  // Cleared first, so that finding it true afterwards proves that loading set it.
  loaded.paintedRegion.everything = false;
  loadInto(loaded, saveOf(t));
  ASSERT_EQ(loaded.sculptGrid.size(), t.sculptGrid.size());
  EXPECT_EQ(std::memcmp(loaded.sculptGrid.data(), t.sculptGrid.data(), kSculptBytes), 0);
  EXPECT_EQ(loaded.paintResolution, 2048);
  EXPECT_EQ(loaded.paintTexels, t.paintTexels);
  EXPECT_EQ(loaded.sculptRevision, sculptRev + 1);
  EXPECT_EQ(loaded.paintRevision, paintRev + 1);
  EXPECT_TRUE(loaded.paintedRegion.everything);
  EXPECT_EQ(loaded.viewKey, 0u);
}

TEST(TerrainPersist, OlderFourLayerPaintLoadsAndSavesBackAsEightLayers) {
  std::vector<uint8_t> old(kSculptBytes);
  // Values run from 1 to 251 and are never 0, so a layer that was not copied stands out. The
  // period of 251 is no multiple of 4, so neighbouring texels differ.
  for (size_t i = 0; i < old.size(); ++i) old[i] = uint8_t(1 + i % 251);
  TerrainObject t;
  loadInto(t, fileOf({{kOldPaint, old}}));
  ASSERT_EQ(t.paintResolution, 1024);
  ASSERT_EQ(t.paintTexels.size(), size_t(1024) * 1024 * 8);
  for (size_t texel : {size_t(0), size_t(1), size_t(512 * 1024 + 17), size_t(1024 * 1024 - 1)}) {
    // The texel stride grows from 4 to 8 while the layer number stays. Layer 2 of texel 1 moves
    // from byte 6 to byte 10.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t.paintTexels[texel * 8 + k], old[texel * 4 + k]);
    for (int k = 4; k < 8; ++k) EXPECT_EQ(t.paintTexels[texel * 8 + k], 0);
  }
  const std::vector<Chunk> back = chunksOf(saveOf(t));
  // Just one chunk: no sculpting was loaded, and the older id is not written back.
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].id, kPaint);
  int32_t r;
  std::memcpy(&r, back[0].payload.data(), 4);
  EXPECT_EQ(r, 1024);
}

struct DamagedCase {
  const char* what;
  Chunk chunk;
};

TEST(TerrainPersist, DamagedChunksAreSkippedAndTheRestLoads) {
  // Most cases break a single rule. R = 1 comes with the fitting 1 x 1 x 8 = 8 bytes, so only the
  // resolution is wrong; 4 bytes per texel comes with a fitting 16; 33 and 31 lie on either side
  // of the correct 32.
  const DamagedCase cases[] = {
      {"paint R = 1", {kPaint, paintPayload(1, 8, 8)}},
      {"paint R = 8193", {kPaint, paintPayload(8193, 8, 64)}},
      {"paint 4 bytes per texel", {kPaint, paintPayload(2, 4, 16)}},
      {"paint one byte too many", {kPaint, paintPayload(2, 8, 33)}},
      {"paint one byte too few", {kPaint, paintPayload(2, 8, 31)}},
      {"paint header cut short", {kPaint, std::vector<uint8_t>(6, 2)}},
      {"old paint of the wrong length", {kOldPaint, std::vector<uint8_t>(kSculptBytes - 4, 9)}},
      {"unknown chunk", {0x5200, std::vector<uint8_t>(100, 1)}},
  };
  std::vector<uint8_t> sculpt(kSculptBytes, 0);
  const float lifted = 12.5f;
  std::memcpy(&sculpt[4 * 4000], &lifted, 4);
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    TerrainObject t;
    // The damaged chunk stands first, so the good ones load only if the reader gets past it. Their
    // fill of 5 appears in none of the damaged chunks, so leftovers from those would show.
    loadInto(t, fileOf({c.chunk, {kSculpt, sculpt}, {kPaint, paintPayload(2, 8, 32, 5)}}));
    ASSERT_EQ(t.sculptGrid.size(), kSculptCells);
    EXPECT_EQ(t.sculptGrid[4000], lifted);
    EXPECT_EQ(t.paintResolution, 2);
    EXPECT_EQ(t.paintTexels, std::vector<uint8_t>(32, 5));
  }
  // A valid paint chunk followed by a damaged one keeps the valid paint.
  TerrainObject kept;
  // Here the damaged chunk comes last, so it must be rejected before the paint already loaded is
  // touched.
  loadInto(kept, fileOf({{kPaint, paintPayload(2, 8, 32, 5)}, {kPaint, paintPayload(1, 8, 8)}}));
  EXPECT_EQ(kept.paintTexels, std::vector<uint8_t>(32, 5));
}

TEST(TerrainPersist, SculptChunkOfTheWrongLengthLeavesAZeroGrid) {
  // Empty, one float short and one float long. The fill byte is not 0, so a partial copy would
  // show in the first cell.
  for (size_t bytes : {size_t(0), kSculptBytes - 4, kSculptBytes + 4}) {
    TerrainObject t;
    loadInto(t, fileOf({{kSculpt, std::vector<uint8_t>(bytes, 0x41)}}));
    // The grid does get its full size, unlike on an untouched terrain, where it stays empty.
    ASSERT_EQ(t.sculptGrid.size(), kSculptCells);
    EXPECT_EQ(t.sculptGrid[0], 0.0f);
    EXPECT_EQ(t.sculptGrid[kSculptCells - 1], 0.0f);
  }
}

TEST(TerrainPersist, SceneFileKeepsParametersRiverAndHandWork) {
  theClassDirectory().addClass(terrainDesc());
  // Starts from an empty scene, so the nodes found by name later can only come from the loaded
  // file.
  theScene().clear();
  auto* t = new TerrainObject();
  INode* node = theScene().CreateObjectNode(t, "Saved");
  auto* spline = new SplineShape();
  spline->addCurve(makePolyline({{-100, 0, 0}, {0, 50, 0}, {100, 0, 0}}));
  INode* river = theScene().CreateObjectNode(spline, "SavedRiver");
  t->pblock->SetValue(terrain_param::kSeed, 0, 1234);
  t->pblock->SetValue(terrain_param::kRain, 0, 0.05f);
  t->pblock->SetValue(terrain_param::kRiverNode, 0, river);
  t->sculptGrid.assign(kSculptCells, 0.0f);
  t->sculptGrid[777] = -4.25f;
  t->paintResolution = 2048;
  t->paintTexels.assign(size_t(2048) * 2048 * 8, 0);
  t->paintTexels[12345] = 201;
  (void)node;

  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(saveSceneToBytes(file, &error)) << error;
  // The old nodes are gone after this, so t, node and river must not be used any more; everything
  // below is looked up again by name.
  theScene().clear();
  ASSERT_TRUE(loadSceneFromBytes(file.data(), file.size(), &error)) << error;

  TerrainObject* back = terrainOfNode(theScene().GetINodeByName("Saved"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->pblock->GetInt(terrain_param::kSeed), 1234);
  EXPECT_EQ(back->pblock->GetFloat(terrain_param::kRain), 0.05f);
  // The reference must lead to the spline node of the newly loaded scene, so it is checked by name
  // and content instead of against the old pointer.
  INode* backRiver = back->pblock->GetINode(terrain_param::kRiverNode);
  ASSERT_NE(backRiver, nullptr);
  EXPECT_EQ(backRiver->GetName(), "SavedRiver");
  auto* backSpline = dynamic_cast<SplineShape*>(backRiver->GetObjectRef());
  ASSERT_NE(backSpline, nullptr);
  ASSERT_EQ(backSpline->curves().size(), 1u);
  EXPECT_EQ(backSpline->curves()[0].KnotCount(), 3);
  EXPECT_EQ(back->sculptGrid[777], -4.25f);
  EXPECT_EQ(back->paintResolution, 2048);
  EXPECT_EQ(back->paintTexels[12345], 201);
  // Derived data is not saved: the first rebuild solves and queues no refresh.
  EXPECT_EQ(back->viewKey, 0u);
  EXPECT_EQ(back->refreshKey, 0u);
  theScene().clear();
}

}  // namespace

namespace {

// Offsets that are not numbers or past the terrain's height range load bounded, so no scene file
// can hand the solve an offset that makes its heights infinite; ordinary offsets load as saved.
TEST(TerrainPersist, SculptOffsetsLoadFiniteAndBounded) {
  // Each pair is the saved offset and the one expected after loading. NaN has no side to be
  // bounded to and becomes 0, while infinities and large values keep their sign. The limit itself
  // passes unchanged.
  const float cases[][2] = {{NAN, 0.0f},
                            {INFINITY, kMaxSculptOffset},
                            {-INFINITY, -kMaxSculptOffset},
                            {3e38f, kMaxSculptOffset},
                            {-2e7f, -kMaxSculptOffset},
                            {-4.25f, -4.25f},
                            {kMaxSculptOffset, kMaxSculptOffset}};
  // The surrounding cells hold a value that is neither 0 nor the limit, so the last check shows
  // that repairing one cell leaves its neighbours alone.
  std::vector<float> grid(kSculptCells, 1.5f);
  for (size_t i = 0; i < std::size(cases); ++i) grid[i * 1000] = cases[i][0];
  std::vector<uint8_t> bytes(kSculptBytes);
  std::memcpy(bytes.data(), grid.data(), kSculptBytes);
  TerrainObject t;
  loadInto(t, fileOf({{kSculpt, bytes}}));
  ASSERT_EQ(t.sculptGrid.size(), kSculptCells);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(t.sculptGrid[i * 1000], cases[i][1]) << i;
  EXPECT_EQ(t.sculptGrid[1], 1.5f);
}

}  // namespace
