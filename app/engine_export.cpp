// The extra files are made from one height field sampled at the export's G (the field the
// height files encode) and, for a profile, at the profile's side; codes use the export's rule
// (io/height_codes.h). Every file goes through the atomic writer; the manifest comes last and
// lists the export's files in report order, then the extra files.
#include "app/engine_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/cancel_signals.h"
#include "app/detail_normal.h"
#include "app/engine_profiles.h"
#include "app/export_manifest.h"
#include "app/export_tiles.h"
#include "app/height_exr.h"
#include "app/param_values.h"
#include "app/settings_file.h"
#include "app/status_fields_json.h"
#include "app/terrain_session.h"
#include "common/export_heights_api.h"
#include "common/terrain_data_api.h"
#include "host/node.h"
#include "host/object.h"
#include "host/param_block.h"
#include "host/png_image.h"
#include "host/simple_object.h"
#include "io/atomic_write.h"
#include "io/export_names.h"
#include "io/height_codes.h"
#include "io/image_files.h"
#include "io/sha256.h"

namespace geolume {

namespace {

// The manifest of the set whose files begin with prefix.
std::string manifestPath(const std::string& prefix) {
  return prefix + "manifest.json";
}

// A height field as the plug-in samples it: g x g, row 0 at the minimum-Y edge, scene units.
struct Field {
  int g = 0;
  std::vector<float> h;
  float lowest = 0.0f, highest = 0.0f, range = 0.0f;
};

Field sampleField(INode* node, int g) {
  ExportHeightsInterface* heights = exportHeightsInterface();
  if (!heights) throw CommandError("the plug-in module publishes no export heights");
  Field f;
  f.g = g;
  if (!heights->sampleHeights(node, g, f.h, f.lowest, f.highest))
    throw CommandError("the height field at " + std::to_string(g) + " could not be sampled");
  f.range = io::heightRange(f.lowest, f.highest);
  return f;
}

HeightSummary summaryOf(const Field& f, double size, double unitScale) {
  return {f.g, f.lowest, f.highest, f.range, size / double(f.g - 1), unitScale};
}

// The codes of a block of field (image rows top first), under the range lowest/range.
std::vector<uint16_t> codesOf(const Field& f, int x0, int top, int w, int h, float lowest,
                              float range) {
  std::vector<uint16_t> codes(size_t(w) * size_t(h));
#pragma omp parallel for schedule(static)
  for (int k = 0; k < h; ++k) {
    const float* row = f.h.data() + size_t(f.g - 1 - (top + k)) * size_t(f.g) + x0;
    for (int c = 0; c < w; ++c)
      codes[size_t(k) * size_t(w) + c] = io::heightCode(row[c], lowest, range);
  }
  return codes;
}

void checked(bool ok, const std::string& error) {
  if (!ok) throw CommandError(error);
}

void writeCodes(const std::string& pngPath, const std::string& rawPath, int w, int h,
                const std::vector<uint16_t>& codes) {
  std::string error;
  if (!pngPath.empty()) {
    std::vector<uint8_t> big(codes.size() * 2);
    for (size_t i = 0; i < codes.size(); ++i) {
      big[2 * i] = uint8_t(codes[i] >> 8);
      big[2 * i + 1] = uint8_t(codes[i] & 0xff);
    }
    checked(io::writePng(pngPath, w, h, 1, 16, big.data(), &error), error);
  }
  if (!rawPath.empty()) checked(io::writeRaw16(rawPath, w, h, codes.data(), &error), error);
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::string tileName(int i, int j) {
  return "_x" + std::to_string(i) + "_y" + std::to_string(j);
}

// The grey maps of the set a tile run cuts: 8-bit grey images at G.
bool isGreyRole(const std::string& role) {
  return role == "roughness" || role == "detail_height" || role == "ao" ||
         role.rfind("mask:", 0) == 0 || role.rfind("terrain_mask:", 0) == 0;
}

// The files of the manifest in the order they are added; their checksums are taken together at
// the end, the files shared among threads. A file this program wrote (add, not addExported) goes
// into written as well.
class ManifestWriter {
 public:
  ManifestWriter(const std::string& folder, std::vector<std::string>& written)
      : folder_(io::withSeparator(folder)), written_(written) {}

  void addExported(const ManifestFile& file, const HeightSummary& heights) {
    files_.push_back(file);
    heights_.push_back(heights);
  }
  void add(const ManifestFile& file, const HeightSummary& heights) {
    addExported(file, heights);
    written_.push_back(file.path);
  }

  nlohmann::ordered_json describe() const {
    std::vector<std::string> paths, hex;
    for (const ManifestFile& f : files_) paths.push_back(f.path);
    std::string error;
    if (!io::sha256Files(paths, hex, &error)) throw CommandError(error);
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (size_t i = 0; i < files_.size(); ++i)
      out.push_back(describeFile(folder_, files_[i], heights_[i], hex[i]));
    return out;
  }

 private:
  std::string folder_;
  std::vector<std::string>& written_;
  std::vector<ManifestFile> files_;
  std::vector<HeightSummary> heights_;
};

}  // namespace

EngineExportGiven addEngineExportOptions(CLI::App& command, EngineExportOptions& o) {
  EngineExportGiven given;
  given.exr =
      command.add_flag("--exr", o.exr, "Also write <prefix>height.exr: 32-bit float heights");
  given.profile =
      command
          .add_option("--profile", o.profile,
                      "Also write the height map for an engine's importer: " + engineProfileNames())
          ->check([](const std::string& name) {
            return findEngineProfile(name) ? std::string() : "no profile '" + name + "'";
          });
  given.tiles =
      command.add_option("--tiles", o.tiles, "Also write the height and grey maps as K x K tiles")
          ->check(CLI::Range(kMinTiles, kMaxTiles));
  given.unitScale =
      command.add_option("--unit-scale", o.unitScale, "Metres per scene unit (manifest, profiles)")
          ->check(CLI::PositiveNumber)
          ->capture_default_str();
  return given;
}

EngineExportOptions replayedOptions(const EngineExportOptions& options,
                                    const EngineExportGiven& given,
                                    const RecordedExport& recorded) {
  EngineExportOptions o = options;
  auto take = [](const CLI::Option* option, auto& value, const auto& record) {
    if (option->count() == 0 && record) value = *record;
  };
  take(given.exr, o.exr, recorded.exr);
  take(given.profile, o.profile, recorded.profile);
  take(given.tiles, o.tiles, recorded.tiles);
  take(given.unitScale, o.unitScale, recorded.unitScale);
  return o;
}

void removeOldManifest(const TerrainSession& session, const std::string& folder) {
  const std::string path = manifestPath(io::filePrefix(folder, session.node->GetName()));
  struct stat st;
  // Nothing there (or no folder yet): nothing to remove.
  if (::lstat(path.c_str(), &st) != 0) return;
  if (::unlink(path.c_str()) != 0)
    throw CommandError("cannot remove the old manifest '" + path + "': " + std::strerror(errno));
}

void writeEngineOutputs(const TerrainSession& session, const std::string& folder,
                        const ExportSummary& summary, const EngineExportOptions& o,
                        std::vector<std::string>& written) {
  const std::string prefix = io::filePrefix(folder, session.node->GetName());
  const std::string dir = io::withSeparator(folder);
  const int g = summary.greyResolution;
  TerrainDataInterface* data = terrainDataInterface();
  TerrainStatusFields status;
  if (!data || !data->statusFields(session.node, status))
    throw CommandError("the terrain's status could not be read");
  const double size = status.size;

  std::vector<ManifestFile> exported;
  bool heightFiles = false, normalFile = false;
  for (const std::string& path : summary.files) {
    ManifestFile f{path, exportFileRole(path.substr(std::min(prefix.size(), path.size())))};
    if (f.role.empty()) throw CommandError("the export wrote a file of no known kind: " + path);
    heightFiles |= f.role == "height16" || f.role == "height_raw";
    normalFile |= f.role == "normal";
    exported.push_back(f);
  }
  // The heights themselves only for the extra files; the manifest alone takes the range of the
  // field the export built.
  const bool needField = o.exr || !o.profile.empty() || o.tiles > 0 || normalFile;
  const bool needRange = needField || heightFiles;
  Field field;
  if (needField) {
    field = sampleField(session.node, g);
    // The extra files must encode the field the export's height files do.
    float lowest, highest;
    ExportHeightsInterface* h = exportHeightsInterface();
    if (heightFiles && h->exportedRange(session.node, g, lowest, highest) &&
        (lowest != field.lowest || highest != field.highest))
      throw CommandError("the height field differs from the one the export wrote");
  } else if (needRange) {
    ExportHeightsInterface* h = exportHeightsInterface();
    field.g = g;
    if (!h || !h->exportedRange(session.node, g, field.lowest, field.highest))
      throw CommandError("the export's height range could not be read");
    field.range = io::heightRange(field.lowest, field.highest);
  }
  const HeightSummary heights = needRange ? summaryOf(field, size, o.unitScale) : HeightSummary{};

  ManifestWriter manifest(folder, written);
  for (const ManifestFile& f : exported) manifest.addExported(f, heights);

  if (normalFile) {
    // The surface the terrain's mesh carries: its grid vertices, as `geolume mesh` writes them.
    const Mesh& mesh = static_cast<SimpleObject2*>(session.terrain)->GetMesh(0);
    const int n = status.resolution;
    if (n < 2 || mesh.numVerts() < n * n)
      throw CommandError("the terrain's mesh could not be read");
    std::vector<float> vertexHeights(size_t(n) * size_t(n));
    for (size_t k = 0; k < vertexHeights.size(); ++k) vertexHeights[k] = mesh.verts[k].z;
    const std::vector<uint8_t> bgr =
        detailNormalMap(field.h, g, vertexHeights, n, float(size / double(g - 1)));
    const std::string path = prefix + "normal_detail.png";
    std::string error;
    checked(io::writePng(path, g, g, 3, 8, bgr.data(), &error), error);
    manifest.add({path, "normal_detail", {{"meshGrid", n}}}, heights);
  }

  if (o.exr) {
    const std::string path = prefix + "height.exr";
    writeHeightExr(path, field.h.data(), g, 0, 0, g, g);
    manifest.add({path, "height_float", {{"width", g}, {"height", g}}}, heights);
  }

  nlohmann::ordered_json profileJson;
  if (const EngineProfile* profile = findEngineProfile(o.profile)) {
    const int side = profileSide(*profile, g);
    const Field pf = side == g ? field : sampleField(session.node, side);
    const HeightSummary ph = summaryOf(pf, size, o.unitScale);
    const std::string base = prefix + profile->name + "_height_" + std::to_string(side);
    const std::vector<uint16_t> codes = codesOf(pf, 0, 0, side, side, pf.lowest, pf.range);
    writeCodes(profile->png16 ? base + ".png" : "", profile->r16 ? base + ".r16" : "", side, side,
               codes);
    const nlohmann::ordered_json extra = {
        {"width", side}, {"height", side}, {"profile", profile->name}};
    if (profile->png16) manifest.add({base + ".png", "height16", extra}, ph);
    if (profile->r16) manifest.add({base + ".r16", "height_raw", extra}, ph);
    if (profile->exr) {
      writeHeightExr(base + ".exr", pf.h.data(), side, 0, 0, side, side);
      manifest.add({base + ".exr", "height_float", extra}, ph);
    }
    profileJson["name"] = profile->name;
    profileJson["side"] = side;
    profileJson["importSettings"] =
        profileSettings(*profile, {size, side, pf.lowest, pf.highest, pf.range, o.unitScale});
  }

  nlohmann::ordered_json tilesJson;
  if (o.tiles > 0) {
    const int k = o.tiles;
    tilesJson = {{"count", k},
                 {"order",
                  "x from the -X edge, y from the top (+Y) edge; offsets in image "
                  "columns and rows of the untiled file"},
                 {"sharedBorders", true},
                 {"heightRange", "one range for every tile: the untiled export's"}};
    for (int j = 0; j < k; ++j)
      for (int i = 0; i < k; ++i) {
        const int x0 = tileStart(i, k, g), y0 = tileStart(j, k, g);
        const int w = tileSide(i, k, g), h = tileSide(j, k, g);
        const nlohmann::ordered_json extra = {
            {"width", w},
            {"height", h},
            {"tile", {{"x", i}, {"y", j}, {"offsetX", x0}, {"offsetY", y0}}}};
        const std::string t = tileName(i, j);
        const std::vector<uint16_t> codes = codesOf(field, x0, y0, w, h, field.lowest, field.range);
        writeCodes(prefix + "height_16bit" + t + ".png", prefix + "height" + t + ".r16", w, h,
                   codes);
        manifest.add({prefix + "height_16bit" + t + ".png", "height16", extra}, heights);
        manifest.add({prefix + "height" + t + ".r16", "height_raw", extra}, heights);
        if (o.exr) {
          writeHeightExr(prefix + "height" + t + ".exr", field.h.data(), g, x0, g - y0 - h, w, h);
          manifest.add({prefix + "height" + t + ".exr", "height_float", extra}, heights);
        }
      }
    // The grey maps, read back from the files the export wrote.
    for (const ManifestFile& f : exported) {
      if (!isGreyRole(f.role)) continue;
      StoredImage image;
      std::string error;
      checked(readPng(f.path, image, &error), error);
      if (image.channels != 1 || image.sixteen)
        throw CommandError("'" + f.path + "' is no 8-bit grey image");
      const std::string stem = f.path.substr(0, f.path.size() - 4);
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
          const int x0 = tileStart(i, k, image.width), y0 = tileStart(j, k, image.height);
          const int w = tileSide(i, k, image.width), h = tileSide(j, k, image.height);
          std::vector<uint8_t> grey(size_t(w) * size_t(h));
          for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
              grey[size_t(r) * w + c] =
                  image.samples[size_t(y0 + r) * size_t(image.width) + size_t(x0 + c)];
          const std::string path = stem + tileName(i, j) + ".png";
          checked(io::writePng(path, w, h, 1, 8, grey.data(), &error), error);
          manifest.add(
              {path, f.role, {{"tile", {{"x", i}, {"y", j}, {"offsetX", x0}, {"offsetY", y0}}}}},
              heights);
        }
    }
  }

  nlohmann::ordered_json j;
  j["manifestVersion"] = 1;
  j["generator"] = {
      {"program", "geolume"}, {"version", programVersion()}, {"revision", programRevision()}};
  j["created"] = utcNow();
  j["exportSeconds"] = summary.seconds;
  nlohmann::ordered_json scene;
  scene["name"] = session.node->GetName();
  scene["size"] = size;
  scene["unitScaleMetres"] = o.unitScale;
  scene["sizeMetres"] = size * o.unitScale;
  scene["river"] =
      session.river.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(session.river);
  j["scene"] = scene;
  // The options that made these files, so --settings replays the whole export.
  j["export"] = {
      {"exr", o.exr},
      {"profile", o.profile.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(o.profile)},
      {"tiles", o.tiles},
      {"unitScale", o.unitScale}};
  j["status"] = statusFieldsJson(status);
  j["terrain"] = parameterValues(*session.params);
  j["material"] = session.materialParams ? parameterValues(*session.materialParams)
                                         : nlohmann::ordered_json::object();
  if (needRange) {
    nlohmann::ordered_json hf = heightJson(heights);
    hf["samples"] = g;
    hf["sampling"] = "grid corners: sample (j, i) at u = j / (G - 1), v = i / (G - 1)";
    j["heightField"] = hf;
  }
  if (!profileJson.is_null()) j["profile"] = profileJson;
  if (!tilesJson.is_null()) j["tiles"] = tilesJson;
  j["files"] = manifest.describe();
  try {
    const std::string text = j.dump(2) + "\n";
    io::writeFileAtomic(
        manifestPath(prefix),
        [&](std::ostream& out) {
          holdForTestAt("manifest");
          out << text;
        },
        io::randomNameBits, io::FinalLink::kReplace);
    written.push_back(manifestPath(prefix));
  } catch (const io::WriteError& e) {
    throw CommandError(e.what());
  }
}

}  // namespace geolume
