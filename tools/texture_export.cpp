// The export runs its steps in a fixed order, each allocating its buffers, filling them in
// parallel rows and writing them before the next starts, so at most one step's buffers (and the
// height field) are held at a time. A written file is flushed to disk and renamed by a
// background writer while the next step runs; the report waits for all of them. The progress bar
// moves between steps only, on this thread; the map and the terrain are only read by the passes.
#include "tools/texture_export.h"

#include <omp.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>

#include "host/core.h"
#include "host/node.h"
#include "io/colour_encoding.h"
#include "io/export_names.h"
#include "io/image_files.h"
#include "material/terrain_map.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_param_table.h"
#include "tools/ambient_occlusion.h"
#include "tools/height_field.h"
#include "tools/normal_map.h"

namespace tools {

namespace {

using Clock = std::chrono::steady_clock;
using geolume::io::filePrefix;
using geolume::io::linearToSrgb;
using geolume::io::unitToByte;
using geolume::io::withSeparator;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The exported output of the material map for a pass: the colour, roughness and close-up
// detail height.
constexpr int kColourOutput = 0;
constexpr int kDetailHeightOutput = 15;

// The terrain's export parameters at t; a terrain without a block exports nothing.
struct ExportSwitches {
  int res = 2;
  bool colour = false, normal = false, ao = false, height = false, rough = false, layers = false,
       masks = false;
  float aoReach = 0.02f;
};

ExportSwitches readSwitches(IParamBlock2* b, TimeValue t) {
  ExportSwitches s;
  if (!b) return s;
  using namespace terrain_param;
  s.res = b->GetInt(kExportRes, t);
  s.colour = b->GetBool(kExportColor, t);
  s.normal = b->GetBool(kExportNormal, t);
  s.ao = b->GetBool(kExportAo, t);
  s.height = b->GetBool(kExportHeight, t);
  s.rough = b->GetBool(kExportRough, t);
  s.layers = b->GetBool(kExportLayers, t);
  s.masks = b->GetBool(kExportMasks, t);
  s.aoReach = b->GetFloat(kAoReach, t);
  return s;
}

// Painted layers (0..7) with a non-zero byte somewhere.
std::vector<int> paintedLayersInUse(const TerrainObject& terrain) {
  bool used[mat::kPaintedLayerCount] = {};
  const std::vector<uint8_t>& texels = terrain.paintTexels;
  for (size_t i = 0; i + kPaintBytesPerTexel <= texels.size(); i += kPaintBytesPerTexel)
    for (int k = 0; k < mat::kPaintedLayerCount; ++k) used[k] |= texels[i + k] != 0;
  std::vector<int> layers;
  for (int k = 0; k < mat::kPaintedLayerCount; ++k)
    if (used[k]) layers.push_back(k);
  return layers;
}

// Restores the map's own output however the export ends.
struct OutputOverrideGuard {
  TerrainMap& map;
  ~OutputOverrideGuard() { map.outputOverride = -1; }
};

// Texel centre of column j, row i of an s x s image (row 0 at the maximum-Y edge).
inline float texelU(int j, int s) {
  return (static_cast<float>(j) + 0.5f) / static_cast<float>(s);
}
inline float texelV(int i, int s) {
  return 1.0f - (static_cast<float>(i) + 0.5f) / static_cast<float>(s);
}

class Exporter {
 public:
  Exporter(TerrainObject& terrain, TerrainMap& map, TimeValue t, const ExportLimits& limits)
      : terrain_(terrain),
        map_(map),
        t_(t),
        limits_(limits),
        progress_(GetCOREInterface()->progress()) {}

  ExportRun run(INode& node, const std::string& folder);

 private:
  // Zeroed buffer of count values for the current step; std::bad_alloc when it cannot be had.
  template <class T>
  std::vector<T> buffer(size_t count) {
    if (count > limits_.maxBufferBytes / sizeof(T)) throw std::bad_alloc();
    return std::vector<T>(count);
  }

  // Before each enabled step: a cancel seen now skips it and every later step; otherwise the bar
  // shows the step and it runs (a cancel pressed while it runs is seen before the next).
  bool begin(const char* caption) {
    if (cancelled_ || progress_.GetCancel()) {
      cancelled_ = true;
      return false;
    }
    progress_.ProgressUpdate(std::min(100 * done_ / std::max(total_, 1), 99), caption);
    stage_ = caption;
    times_.push_back({caption, 0.0, 0.0});
    return true;
  }
  void finish() { ++done_; }

  // A file whose bytes were written (handed to the background writer) or that failed, with the
  // writer's reason.
  void written(const std::string& path, bool ok, const std::string& reason) {
    outputs_.push_back({path, ok, reason});
  }
  void png(const std::string& name, int s, int channels, int bits, const uint8_t* pixels) {
    const Clock::time_point start = Clock::now();
    const std::string path = prefix_ + name;
    std::string error;
    const bool ok = geolume::io::writePng(path, s, s, channels, bits, pixels, &error,
                                          geolume::io::texturePngEncoding(), &writer_);
    written(path, ok, error);
    times_.back().writeSeconds += secondsSince(start);
  }
  // Waits for the writer to put every handed file in place, then makes the file list and the
  // error text from the outcomes, in the order the files were made.
  void settleFiles();
  // Runs a fill and books its time to the current step.
  template <class F>
  void timedFill(F&& fill) {
    const Clock::time_point start = Clock::now();
    fill();
    times_.back().fillSeconds += secondsSince(start);
  }

  // The map's colour (or forced output) over s x s texels, as EvalColor gives it through bake
  // shade contexts, a row at a time (TerrainMap::evalRow); each texel's colour goes to
  // store(row, column, colour).
  template <class Store>
  void evalPass(int output, int s, const Store& store) {
    map_.outputOverride = output;
    Interval valid = Interval::Forever();
    map_.Update(t_, valid);
    const TimeValue t = t_;
    TerrainMap& map = map_;
    // One row of colours per thread, taken here: nothing in the team allocates.
    const int threads = omp_get_max_threads();
    std::vector<AColor> rows = buffer<AColor>(static_cast<size_t>(s) * threads);
    timedFill([&] {
#pragma omp parallel num_threads(threads)
      {
        AColor* colours = rows.data() + static_cast<size_t>(omp_get_thread_num()) * s;
#pragma omp for schedule(dynamic, 4)
        for (int i = 0; i < s; ++i) {
          map.evalRow(t, i, s, colours);
          for (int j = 0; j < s; ++j) store(i, j, colours[j]);
        }
      }
    });
    map_.outputOverride = -1;
  }

  void colourStep();
  void roughnessStep();
  void layerMasksStep();
  void terrainMasksStep();
  void heightFieldStep();
  void heightStep();
  void normalStep();
  void aoStep();

  TerrainObject& terrain_;
  TerrainMap& map_;
  TimeValue t_;
  const ExportLimits& limits_;
  ProgressBar& progress_;
  ExportSwitches sw_;
  int r_ = 0, g_ = 0;
  std::string prefix_;
  std::vector<int> painted_;
  HeightField field_;
  int total_ = 0, done_ = 0;
  bool cancelled_ = false;
  const char* stage_ = "render-detail solve";
  struct Output {
    std::string path;
    bool handed;  // false: the write failed before the file reached the writer
    std::string reason;
  };
  std::vector<Output> outputs_;
  // Syncs and renames the finished files while the next map is computed.
  geolume::io::BackgroundWriter writer_;
  std::vector<std::string> files_;
  std::string errors_;
  std::vector<std::string> failures_;
  std::vector<ExportStepTime> times_;
};

void Exporter::settleFiles() {
  const Clock::time_point start = Clock::now();
  const std::vector<std::string> outcomes = writer_.finish();
  times_.push_back({"files to disk", 0.0, secondsSince(start)});
  size_t next = 0;
  for (const Output& o : outputs_) {
    std::string reason = o.reason;
    if (o.handed) reason = next < outcomes.size() ? outcomes[next++] : "the writer lost it";
    if (o.handed && reason.empty()) {
      files_.push_back(o.path);
    } else {
      errors_ += "  could not write " + o.path;
      failures_.push_back(reason.empty() ? "cannot write '" + o.path + "'" : reason);
    }
  }
  outputs_.clear();
}

void Exporter::colourStep() {
  if (!sw_.colour || !begin("colour")) return;
  const size_t s = static_cast<size_t>(r_);
  std::vector<uint8_t> bgr = buffer<uint8_t>(s * s * 3);
  evalPass(kColourOutput, r_, [&](int i, int j, const AColor& c) {
    uint8_t* p = &bgr[(static_cast<size_t>(i) * s + j) * 3];
    p[0] = unitToByte(linearToSrgb(c.b));
    p[1] = unitToByte(linearToSrgb(c.g));
    p[2] = unitToByte(linearToSrgb(c.r));
  });
  png("color.png", r_, 3, 8, bgr.data());
  finish();
}

void Exporter::roughnessStep() {
  if (!sw_.rough || !begin("roughness")) return;
  const size_t s = static_cast<size_t>(g_);
  std::vector<uint8_t> grey = buffer<uint8_t>(s * s);
  evalPass(kRoughnessOutput, g_, [&](int i, int j, const AColor& c) {
    grey[static_cast<size_t>(i) * s + j] = unitToByte(c.r);
  });
  png("roughness.png", g_, 1, 8, grey.data());
  finish();
}

void Exporter::layerMasksStep() {
  if (!sw_.layers || !begin("layer masks")) return;
  const int g = g_;
  const size_t s = static_cast<size_t>(g);
  const size_t count = mat::kMaterialLayerCount + painted_.size();
  std::vector<std::vector<uint8_t>> masks(count);
  for (std::vector<uint8_t>& m : masks) m = buffer<uint8_t>(s * s);
  const TerrainObject& terrain = terrain_;
  const TerrainMap& map = map_;
  const std::vector<int>& painted = painted_;
  timedFill([&] {
#pragma omp parallel for schedule(dynamic, 8)
    for (int i = 0; i < g; ++i)
      for (int j = 0; j < g; ++j) {
        mat::LayerWeights lw;
        float wetness;
        MaskSample sample;
        if (!map.layerWeights(&terrain, texelU(j, g), texelV(i, g), lw, wetness, sample)) continue;
        const size_t at = static_cast<size_t>(i) * s + j;
        for (int k = 0; k < mat::kMaterialLayerCount; ++k) masks[k][at] = unitToByte(lw.w[k]);
        for (size_t p = 0; p < painted.size(); ++p)
          masks[mat::kMaterialLayerCount + p][at] = unitToByte(sample.painted[painted[p]]);
      }
  });
  static constexpr const char* kLayerNames[] = {"grass", "rock", "sand", "snow", "riverbed"};
  for (size_t k = 0; k < count; ++k) {
    const std::string name =
        k < mat::kMaterialLayerCount
            ? std::string(kLayerNames[k])
            : "paint" + std::to_string(painted_[k - mat::kMaterialLayerCount] + 1);
    png("mask_" + name + ".png", g_, 1, 8, masks[k].data());
  }
  finish();
}

void Exporter::terrainMasksStep() {
  if (!sw_.masks) return;
  if (begin("terrain masks")) {
    const int g = g_;
    const size_t s = static_cast<size_t>(g);
    static constexpr const char* kNames[] = {"slope",      "height_mask", "wetness",
                                             "deposition", "river",       "flow",
                                             "cavity",     "ridges",      "talus"};
    constexpr int kCount = 9;
    std::vector<std::vector<uint8_t>> masks(kCount);
    for (std::vector<uint8_t>& m : masks) m = buffer<uint8_t>(s * s);
    const TerrainQuery query = terrain_.query();
    timedFill([&] {
#pragma omp parallel for schedule(dynamic, 8)
      for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j) {
          MaskSample m;
          if (!sampleMasks(query, texelU(j, g), texelV(i, g), m)) continue;
          const float values[kCount] = {m.slopeDegrees / 90.0f,
                                        m.height,
                                        m.wetness,
                                        m.deposition,
                                        m.river,
                                        m.flow,
                                        m.cavity,
                                        m.ridges,
                                        m.talus};
          const size_t at = static_cast<size_t>(i) * s + j;
          for (int k = 0; k < kCount; ++k) masks[k][at] = unitToByte(values[k]);
        }
    });
    for (int k = 0; k < kCount; ++k)
      png(std::string(kNames[k]) + ".png", g_, 1, 8, masks[k].data());
    finish();
  }
  if (!begin("close-up detail height")) return;
  const size_t s = static_cast<size_t>(g_);
  std::vector<uint8_t> grey = buffer<uint8_t>(s * s);
  evalPass(kDetailHeightOutput, g_, [&](int i, int j, const AColor& c) {
    grey[static_cast<size_t>(i) * s + j] = unitToByte(c.r);
  });
  png("detail_height.png", g_, 1, 8, grey.data());
  finish();
}

void Exporter::heightFieldStep() {
  if (!(sw_.height || sw_.normal || sw_.ao) || !begin("height field")) return;
  field_.g = g_;
  field_.height = buffer<float>(static_cast<size_t>(g_) * static_cast<size_t>(g_));
  timedFill([&] { sampleHeightField(terrain_, field_); });
  lastExportedRange() = {&terrain_, g_, field_.lowest, field_.highest};
  finish();
}

void Exporter::heightStep() {
  if (!sw_.height || field_.height.empty() || !begin("height")) return;
  const int g = g_;
  const size_t s = static_cast<size_t>(g);
  const float range = geolume::io::heightRange(field_.lowest, field_.highest);
  std::vector<uint16_t> codes = buffer<uint16_t>(s * s);
  std::vector<uint8_t> bigEndian = buffer<uint8_t>(2 * s * s);
  const HeightField& field = field_;
  timedFill([&] {
#pragma omp parallel for schedule(static)
    for (int k = 0; k < g; ++k) {
      const float* row = field.height.data() + static_cast<size_t>(g - 1 - k) * s;
      for (int c = 0; c < g; ++c) {
        const uint16_t code = heightCode(row[c], field.lowest, range);
        const size_t at = static_cast<size_t>(k) * s + c;
        codes[at] = code;
        bigEndian[2 * at] = static_cast<uint8_t>(code >> 8);
        bigEndian[2 * at + 1] = static_cast<uint8_t>(code & 0xff);
      }
    }
  });
  const Clock::time_point start = Clock::now();
  const std::string raw = prefix_ + "height_" + std::to_string(g) + ".r16";
  std::string error;
  const bool rawOk = geolume::io::writeRaw16(raw, g, g, codes.data(), &error, &writer_);
  written(raw, rawOk, error);
  times_.back().writeSeconds += secondsSince(start);
  png("height_16bit.png", g, 1, 16, bigEndian.data());

  char info[512];
  std::snprintf(info, sizeof info,
                "Orvashel Geolume height export\n"
                "resolution %d x %d, 16-bit, row 0 = top (+Y); .r16 little-endian\n"
                "terrain size %.4f scene units\n"
                "height 0 = %.4f, height 65535 = %.4f scene units (range %.4f)\n",
                g, g, static_cast<double>(terrain_.size), static_cast<double>(field_.lowest),
                static_cast<double>(field_.highest), static_cast<double>(range));
  const std::string text = prefix_ + "height_info.txt";
  error.clear();
  const bool textOk = geolume::io::writeText(text, info, &error, &writer_);
  written(text, textOk, error);
  finish();
}

void Exporter::normalStep() {
  if (!sw_.normal || field_.height.empty() || !begin("normal")) return;
  const size_t s = static_cast<size_t>(g_);
  std::vector<uint8_t> bgr = buffer<uint8_t>(s * s * 3);
  const float texel = terrain_.size / static_cast<float>(g_ - 1);
  timedFill([&] { fillNormalMap(field_, texel, bgr.data()); });
  png("normal.png", g_, 3, 8, bgr.data());
  finish();
}

void Exporter::aoStep() {
  if (!sw_.ao || field_.height.empty() || !begin("ambient occlusion")) return;
  const size_t s = static_cast<size_t>(g_);
  std::vector<uint8_t> grey = buffer<uint8_t>(s * s);
  const float texel = terrain_.size / static_cast<float>(g_ - 1);
  const float reach = std::max(terrain_.size * sw_.aoReach, 2.0f * texel);
  timedFill([&] { fillAmbientOcclusion(field_, reach, texel, grey.data()); });
  png("ao.png", g_, 1, 8, grey.data());
  finish();
}

ExportRun Exporter::run(INode& node, const std::string& folder) {
  const std::string dir = withSeparator(folder);
  ::mkdir(dir.c_str(), 0777);  // one level; an existing folder or a failure shows in the writes

  sw_ = readSwitches(terrain_.pblock, t_);
  r_ = exportResolution(sw_.res);
  g_ = greyResolution(sw_.res);

  const Clock::time_point start = Clock::now();
  OutputOverrideGuard restore{map_};
  bool barOpen = false;
  std::string failure;
  try {
    node.EvalWorldState(t_);
    terrain_.UpdateMesh(t_);
    times_.push_back({stage_, 0.0, 0.0});
    timedFill([&] { terrain_.renderSolve(t_, std::min(r_ + 1, trn::kMaxRenderResolution)); });

    stage_ = "material update";
    map_.Reset();
    Interval valid = Interval::Forever();
    map_.Update(t_, valid);
    for (int i = 0; i < map_.NumSubTexmaps(); ++i)
      if (Texmap* sub = map_.GetSubTexmap(i)) sub->LoadMapFiles(t_);
    terrain_.closeup.detailMap = &map_;
    map_.Update(t_, valid);

    prefix_ = filePrefix(folder, node.GetName());
    painted_ = paintedLayersInUse(terrain_);

    total_ = int(sw_.colour) + int(sw_.rough) + int(sw_.layers) + int(sw_.height) +
             2 * int(sw_.masks) + int(sw_.normal) + int(sw_.ao) +
             int(sw_.height || sw_.normal || sw_.ao);
    progress_.ProgressStart(kExportProgressTitle);
    barOpen = true;

    colourStep();
    roughnessStep();
    layerMasksStep();
    terrainMasksStep();
    heightFieldStep();
    heightStep();
    normalStep();
    aoStep();
  } catch (const std::bad_alloc&) {
    failure = std::string("ERROR: out of memory in the step \"") + stage_ + "\"";
  }
  // The report, and its "OK", only once every file is on disk under its final name.
  settleFiles();
  if (barOpen) progress_.ProgressEnd();
  const double seconds = secondsSince(start);

  ExportRun out;
  if (failure.empty()) {
    char line[256];
    std::snprintf(line, sizeof line, "%s %d files, %dx%d in %.1f s%s",
                  cancelled_ ? "CANCELLED after" : "OK", static_cast<int>(files_.size()), r_, r_,
                  seconds, g_ < r_ ? " (grey maps, height, normal and AO at 8192)" : "");
    out.report = line + errors_;
  } else {
    out.report = failure + errors_;
  }
  for (const std::string& f : files_) out.report += "\n" + f;
  out.summary = {g_, files_, seconds};
  out.failures = std::move(failures_);
  out.steps = std::move(times_);
  out.backgroundSyncSeconds = writer_.syncSeconds();
  return out;
}

}  // namespace

int exportResolution(int exportRes) {
  return 1024 << std::min(std::max(exportRes, 0), 4);
}

int greyResolution(int exportRes) {
  return std::min(exportResolution(exportRes), 8192);
}

ExportRun runTextureExport(INode* node, Texmap* map, const std::string& folder, TimeValue t,
                           const ExportLimits& limits) {
  const auto refused = [](const char* report) {
    ExportRun run;
    run.report = report;
    return run;
  };
  TerrainObject* terrain = terrainOfNode(node);
  if (!terrain) return refused("ERROR: not a OrvashelTerrain");
  if (!map || map->ClassID() != kTerrainMapClassId)
    return refused("ERROR: no terrain material - press Make terrain material first");
  if (folder.empty()) return refused("ERROR: no folder");
  ExportRun run = Exporter(*terrain, *static_cast<TerrainMap*>(map), t, limits).run(*node, folder);
  lastExport() = {terrain, run.summary, run.failures};
  return run;
}

LastExport& lastExport() {
  static LastExport last;
  return last;
}

}  // namespace tools
