// Writes the hand-made seeds of the fuzz corpora (FUZZ_DIR/corpus/TARGET/): chunk streams for
// fuzz_chunk_reader, encoded settings for fuzz_solve, and for fuzz_scene_load a scene with hand
// work (paint of 2 x 2 texels, which the terrain saves but geolume has no command to make) and
// a scatter. Scene files given after the folder become payload seeds of both scene and chunk
// targets. Settings the solve once failed on go to FUZZ_DIR/regressions/fuzz_solve/, which
// the smoke run replays; they never join the corpus.
// Usage: fuzz_seeds FUZZ_DIR [FILE.scene ...]   (fuzz/make_corpus.sh runs it)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/solve_input.h"
#include "host/chunk_io.h"
#include "host/class_directory.h"
#include "host/node.h"
#include "host/scene.h"
#include "host/scene_file.h"
#include "host/shape.h"
#include "material/terrain_map_desc.h"
#include "scatter/scatter_desc.h"
#include "scatter/terrain_scatter.h"
#include "terrain/terrain_desc.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"

namespace fs = std::filesystem;

namespace {

bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!f) std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
  return bool(f);
}

// Chunk streams in the walker's terms: even ids hold chunks, odd ids hold data read as values
// ((id >> 1) & 3 == 0), strings (1), one block (2) or skipped (3).
std::vector<std::pair<std::string, std::vector<uint8_t>>> chunkSeeds() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  {
    ISave s;  // one of each raw kind inside a container, and an empty container
    s.BeginChunk(0x0010);
    s.BeginChunk(0x0001);
    s.WriteValue(uint8_t(1));
    s.WriteValue(uint16_t(2));
    s.WriteValue(uint32_t(3));
    s.WriteValue(uint64_t(4));
    s.EndChunk();
    s.BeginChunk(0x0003);
    s.WriteString("Terrain");
    s.WriteString("");
    s.EndChunk();
    s.BeginChunk(0x0005);
    s.WriteValue(1.5f);
    s.WriteValue(-2.0f);
    s.EndChunk();
    s.BeginChunk(0x0007);
    s.WriteValue(uint32_t(0xdeadbeef));
    s.EndChunk();
    s.BeginChunk(0x0012);
    s.EndChunk();
    s.EndChunk();
    seeds.push_back({"kinds", s.bytes()});
  }
  {
    ISave s;  // nested eight deep
    for (int d = 0; d < 8; ++d) s.BeginChunk(uint16_t(0x20 + 2 * d));
    s.BeginChunk(0x0003);
    s.WriteString("deep");
    s.EndChunk();
    for (int d = 0; d < 8; ++d) s.EndChunk();
    seeds.push_back({"nested", s.bytes()});
  }
  {
    ISave s;  // a string whose count runs past its chunk, then a value cut short
    s.BeginChunk(0x0003);
    s.WriteValue(uint32_t(100));
    s.WriteValue(uint16_t(7));
    s.EndChunk();
    s.BeginChunk(0x0001);
    s.WriteValue(uint16_t(9));
    s.WriteValue(uint8_t(1));
    s.EndChunk();
    seeds.push_back({"short_reads", s.bytes()});
  }
  {
    ISave s;  // a length claiming more than its parent holds
    s.BeginChunk(0x0010);
    s.BeginChunk(0x0005);
    s.WriteValue(uint32_t(1));
    s.EndChunk();
    s.EndChunk();
    std::vector<uint8_t> b = s.bytes();
    b[kChunkHeaderBytes + 2] = 0x40;
    seeds.push_back({"overrun", b});
  }
  {
    ISave s;  // a header cut short after a good chunk
    s.BeginChunk(0x0005);
    s.WriteValue(uint32_t(1));
    s.EndChunk();
    std::vector<uint8_t> b = s.bytes();
    b.insert(b.end(), {0x05, 0x00, 0x01, 0x00});
    seeds.push_back({"cut_header", b});
  }
  return seeds;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> solveSeeds() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  auto add = [&seeds](const std::string& name, SolveSettings s) {
    seeds.push_back({name, fuzzin::encodeSolveInput(s)});
  };
  SolveSettings base;
  base.resolution = 32;
  base.erosionIters = 4;
  base.thermalIters = 2;
  base.droplets = 40;
  add("default_small", base);
  for (int type = 1; type < 6; ++type) {
    SolveSettings s = base;
    s.type = type;
    s.terraces = type;
    s.strata = 6 - type;
    s.island = 0.2f * float(type);
    s.plateau = 0.1f * float(type);
    add("landform_" + std::to_string(type), s);
  }
  {
    SolveSettings s = base;
    for (int i = 0; i <= 16; ++i) {
      const float t = float(i) / 16.0f;
      s.riverSamples.push_back(t * 31.0f);
      s.riverSamples.push_back(31.0f * (0.3f + 0.4f * t * t));
    }
    add("river", s);
  }
  {
    SolveSettings s = base;
    static std::vector<float> bump(16 * 16);
    for (int i = 0; i < 256; ++i) bump[i] = float((i * 37) % 11) - 5.0f;
    s.sculptGrid = bump.data();
    s.sculptRes = 16;
    s.smoothIters = 2;
    add("sculpt", s);
  }
  {
    SolveSettings s = base;
    s.resolution = 20;
    s.renderResolution = 61;
    s.detailErosion = 3;
    s.terraceTilt = 20.0f;
    s.terraceDir = 45.0f;
    s.terraceNoise = 0.5f;
    add("refine", s);
  }
  return seeds;
}

// The payload of a scene file: the bytes between its preamble and its 8-byte checksum, checked
// by framing them again, which must give the file back.
bool payloadOf(const std::vector<uint8_t>& file, std::vector<uint8_t>& payload) {
  std::vector<uint8_t> empty;
  sceneFileFromPayload(nullptr, 0, empty);
  const size_t frame = empty.size();
  if (file.size() < frame) return false;
  payload.assign(file.begin() + long(frame - 8), file.end() - 8);
  std::vector<uint8_t> again;
  sceneFileFromPayload(payload.data(), payload.size(), again);
  return again == file;
}

// One setting each, on the small default of solveSeeds, that made a solve on the CPU give
// non-finite fields or a droplet leave the grid unnoticed (a NaN position passes the bounds
// checks, and converting it to a cell index is undefined).
std::vector<std::pair<std::string, std::vector<uint8_t>>> solveRegressions() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  SolveSettings base;
  base.resolution = 32;
  base.erosionIters = 4;
  base.thermalIters = 2;
  base.droplets = 40;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    void (*set)(SolveSettings&, float nan);
  } cases[] = {
      {"feature_size_nan", [](SolveSettings& s, float nan) { s.featureSize = nan; }},
      {"drop_inertia_nan", [](SolveSettings& s, float nan) { s.dropInertia = nan; }},
      {"rain_nan", [](SolveSettings& s, float nan) { s.rain = nan; }},
      {"detail_amount_nan",
       [](SolveSettings& s, float nan) {
         s.detailAmount = nan;
         s.renderResolution = 61;
       }},
      {"offset_huge", [](SolveSettings& s, float) { s.offsetX = 3e38f; }},
      {"height_huge", [](SolveSettings& s, float) { s.height = 1.66e35f; }},
      {"size_height_negative_huge",
       [](SolveSettings& s, float) {
         s.size = -1.69e38f;
         s.height = -1.69e38f;
       }},
      {"height_curve_negative_huge", [](SolveSettings& s, float) { s.heightCurve = -2e8f; }},
      {"rain_evaporation_huge",
       [](SolveSettings& s, float) {
         s.rain = 1.09e24f;
         s.evaporation = 7.7e26f;
       }},
  };
  for (const auto& c : cases) {
    SolveSettings s = base;
    c.set(s, nan);
    seeds.push_back({c.name, fuzzin::encodeSolveInput(s)});
  }
  return seeds;
}

// A terrain with small paint, a scatter and a river spline, saved through the host.
bool handWorkScene(std::vector<uint8_t>& payload) {
  theClassDirectory().addClass(terrainDesc());
  theClassDirectory().addClass(terrainMapDesc());
  theClassDirectory().addClass(scatterDesc());
  theScene().clear();
  auto* t = new TerrainObject();
  theScene().CreateObjectNode(t, "Terrain");
  auto* spline = new SplineShape();
  spline->addCurve(makePolyline({{-300, -300, 0}, {0, 100, 0}, {300, 300, 0}}));
  INode* river = theScene().CreateObjectNode(spline, "River");
  t->pblock->SetValue(terrain_param::kRiverNode, 0, river);
  t->paintResolution = 2;
  t->paintTexels = {1, 2, 3, 4, 5, 6, 7, 8, 0,   0, 0, 0, 0, 0, 0, 0,
                    9, 9, 9, 9, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 128};
  theScene().CreateObjectNode(new TerrainScatter(), "Scatter");
  std::vector<uint8_t> file;
  std::string error;
  if (!saveSceneToBytes(file, &error)) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
    return false;
  }
  theScene().clear();
  return payloadOf(file, payload);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_seeds FUZZ_DIR [FILE.scene ...]\n");
    return 2;
  }
  const fs::path dir = fs::path(argv[1]) / "corpus";
  bool ok = true;
  for (const auto& [name, bytes] : solveRegressions())
    ok =
        writeFile(fs::path(argv[1]) / "regressions" / "fuzz_solve" / (name + ".settings"), bytes) &&
        ok;
  for (const auto& [name, bytes] : chunkSeeds())
    ok = writeFile(dir / "fuzz_chunk_reader" / (name + ".chunks"), bytes) && ok;
  for (const auto& [name, bytes] : solveSeeds())
    ok = writeFile(dir / "fuzz_solve" / (name + ".settings"), bytes) && ok;
  std::vector<uint8_t> payload;
  if (!handWorkScene(payload)) return 1;
  ok = writeFile(dir / "fuzz_scene_load" / "hand_work.payload", payload) && ok;
  ok = writeFile(dir / "fuzz_chunk_reader" / "hand_work.payload", payload) && ok;
  for (int i = 2; i < argc; ++i) {
    std::ifstream f(argv[i], std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
    if (!f.good() && !f.eof()) {
      std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", argv[i]);
      return 1;
    }
    if (!payloadOf(file, payload)) {
      std::fprintf(stderr, "fuzz_seeds: %s is not a scene file\n", argv[i]);
      return 1;
    }
    const std::string name = fs::path(argv[i]).stem().string() + ".payload";
    ok = writeFile(dir / "fuzz_scene_load" / name, payload) && ok;
    ok = writeFile(dir / "fuzz_chunk_reader" / name, payload) && ok;
  }
  return ok ? 0 : 1;
}
