// The texture-set export of the default terrain (its 512 grid solved once on the CPU, all
// switches on) end to end at exportRes 2 (4096) and 4 (16384 colour, 8192 the rest), with the
// time of each step split into filling its buffers and writing its files; and the PNG writer on
// images of that export at each compression level and row filter (raw megabytes per second and
// the compressed share), through the file (BM_PngWrite) and into memory (BM_PngEncode); and the
// manifest's checksums of a 4096 set against the export's time (BM_ManifestChecksums).
// BM_Export/4 takes minutes: run it with --benchmark_filter.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/node.h"
#include "host/png_image.h"
#include "host/scene.h"
#include "io/image_files.h"
#include "io/sha256.h"
#include "material/terrain_map.h"
#include "material/terrain_map_params.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"
#include "tools/texture_export.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
  TerrainObject* terrain = nullptr;
  INode* node = nullptr;
  TerrainMap* map = nullptr;
  fs::path folder;
};

Fixture& fixture() {
  static Fixture f = [] {
    Fixture made;
    made.terrain = new TerrainObject();
    made.terrain->pblock->SetValue(terrain_param::kUseGpu, 0, 0);
    made.node = theScene().CreateObjectNode(made.terrain, "Terrain");
    omp_set_num_threads(omp_get_num_procs());
    made.terrain->BuildMesh(0);
    made.map = new TerrainMap();
    made.map->pblock->SetValue(map_param::kTerrainNode, 0, made.node);
    std::string tmpl = (fs::temp_directory_path() / "geolume-bench-export-XXXXXX").string();
    made.folder = mkdtemp(tmpl.data());
    return made;
  }();
  return f;
}

tools::ExportRun exportAt(int exportRes) {
  Fixture& f = fixture();
  f.terrain->pblock->SetValue(terrain_param::kExportRes, 0, exportRes);
  return tools::runTextureExport(f.node, f.map, f.folder.string(), 0);
}

void BM_Export(benchmark::State& state) {
  const int exportRes = int(state.range(0));
  tools::ExportRun run;
  for (auto _ : state) run = exportAt(exportRes);
  std::fprintf(stderr, "export %d threads: %s\n", omp_get_max_threads(),
               run.report.substr(0, run.report.find('\n')).c_str());
  std::fprintf(stderr, "  %-24s %9s %9s\n", "step", "fill s", "write s");
  for (const tools::ExportStepTime& s : run.steps) {
    std::fprintf(stderr, "  %-24s %9.2f %9.2f\n", s.caption.c_str(), s.fillSeconds, s.writeSeconds);
    state.counters[s.caption + " fill"] = s.fillSeconds;
    state.counters[s.caption + " write"] = s.writeSeconds;
  }
  std::fprintf(stderr, "  fsync on the background writer: %.2f s\n", run.backgroundSyncSeconds);
  state.counters["background fsync"] = run.backgroundSyncSeconds;
  state.counters["threads"] = omp_get_max_threads();
}
BENCHMARK(BM_Export)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Pixels of three files of a 4096 export in the writer's layouts: the colour (blue, green, red),
// a grey mask and the 16-bit height (big-endian).
struct Images {
  int size = 0;
  std::vector<uint8_t> bgr, grey, height;
};

const Images& images() {
  static Images im = [] {
    exportAt(2);
    const fs::path dir = fixture().folder;
    Images made;
    FloatImage colour, mask, height;
    readPng((dir / "Terrain_color.png").string(), colour, nullptr);
    readPng((dir / "Terrain_slope.png").string(), mask, nullptr);
    readPng((dir / "Terrain_height_16bit.png").string(), height, nullptr);
    made.size = colour.width;
    const size_t n = size_t(made.size) * made.size;
    made.bgr.resize(3 * n);
    made.grey.resize(n);
    made.height.resize(2 * n);
    for (size_t i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c)
        made.bgr[3 * i + c] = uint8_t(colour.rgba[4 * i + 2 - c] * 255.0f + 0.5f);
      made.grey[i] = uint8_t(mask.rgba[4 * i] * 255.0f + 0.5f);
      const unsigned code = unsigned(height.rgba[4 * i] * 65535.0f + 0.5f);
      made.height[2 * i] = uint8_t(code >> 8);
      made.height[2 * i + 1] = uint8_t(code & 0xff);
    }
    return made;
  }();
  return im;
}

// The label (image, filter and deflate library) and figures of one PNG case: raw megabytes per
// second and the compressed size's share of the raw bytes.
void reportPngCase(benchmark::State& state, int kind, size_t rawBytes, double compressed) {
  static const char* kFilters[] = {"none", "sub", "up", "paeth", "adaptive"};
  state.SetLabel(std::string(kind == 0   ? "colour"
                             : kind == 1 ? "mask"
                                         : "height16") +
                 " " + kFilters[state.range(2)] + (state.range(3) ? " libdeflate" : " zlib"));
  state.counters["raw MB/s"] =
      benchmark::Counter(double(rawBytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["share"] = compressed / double(rawBytes);
}

// Arguments: image (0 colour, 1 grey mask, 2 16-bit height), level, filter (PngFilters),
// deflate library (PngDeflater: 0 zlib, 1 libdeflate).
void BM_PngWrite(benchmark::State& state) {
  const Images& im = images();
  const int kind = int(state.range(0));
  const std::vector<uint8_t>& pixels = kind == 0 ? im.bgr : kind == 1 ? im.grey : im.height;
  const int channels = kind == 0 ? 3 : 1, bits = kind == 2 ? 16 : 8;
  PngEncoding encoding;
  encoding.level = int(state.range(1));
  encoding.filters = PngFilters(state.range(2));
  encoding.deflater = PngDeflater(state.range(3));
  const std::string path = (fixture().folder / "bench.png").string();
  for (auto _ : state)
    geolume::io::writePng(path, im.size, im.size, channels, bits, pixels.data(), nullptr, encoding);
  reportPngCase(state, kind, pixels.size(), double(fs::file_size(path)));
}
BENCHMARK(BM_PngWrite)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3, 6}, {0, 1, 2, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same images encoded into memory only: the compression alone, without the file and its
// flush to disk.
void BM_PngEncode(benchmark::State& state) {
  const Images& im = images();
  const int kind = int(state.range(0));
  const std::vector<uint8_t>& pixels = kind == 0 ? im.bgr : kind == 1 ? im.grey : im.height;
  const PngLayout layout = kind == 0   ? PngLayout::kBgr8
                           : kind == 1 ? PngLayout::kGrey8
                                       : PngLayout::kGrey16;
  const size_t stride = pngRowBytes(layout, im.size);
  PngEncoding encoding;
  encoding.level = int(state.range(1));
  encoding.filters = PngFilters(state.range(2));
  encoding.deflater = PngDeflater(state.range(3));
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    encodePng(
        im.size, im.size, layout, encoding,
        [&](int y, uint8_t*) { return pixels.data() + stride * size_t(y); },
        [&](const uint8_t*, size_t n) {
          bytes += n;
          return true;
        },
        nullptr);
  }
  reportPngCase(state, kind, pixels.size(), double(bytes));
}
BENCHMARK(BM_PngEncode)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3, 6}, {0, 1, 2, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The manifest's SHA-256 of every file of a 4096 export (read back from the files, shared among
// the threads as the program does), against the export's own time ("export s").
void BM_ManifestChecksums(benchmark::State& state) {
  const auto start = std::chrono::steady_clock::now();
  exportAt(2);
  const double exportSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<std::string> files;
  double bytes = 0;
  for (const auto& e : fs::directory_iterator(fixture().folder)) {
    if (e.path().extension() == ".tmp") continue;
    files.push_back(e.path().string());
    bytes += double(fs::file_size(e.path()));
  }
  std::vector<std::string> hex;
  for (auto _ : state) {
    geolume::io::sha256Files(files, hex, nullptr);
    benchmark::DoNotOptimize(hex);
  }
  state.counters["MB/s"] =
      benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["export s"] = exportSeconds;
  state.counters["files"] = double(files.size());
  state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_ManifestChecksums)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
