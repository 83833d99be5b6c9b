// File entries take their layout from the file (the PNG header's width, height, bit depth and
// colour type; the raw file's size) rather than from what the writer meant, and their checksum
// from its bytes, so the manifest describes what is on disk.
#include "app/export_manifest.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/cli_common.h"

namespace geolume {

namespace {

const char* const kTerrainMasks[] = {"slope", "height_mask", "wetness", "deposition", "river",
                                     "flow",  "cavity",      "ridges",  "talus"};

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Layout {
  std::string format;
  int width = 0, height = 0, channels = 0, bits = 0;
};

uint32_t bigEndian32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Width, height, bit depth and channels from a PNG's IHDR chunk.
bool pngLayout(const std::string& path, Layout& out) {
  unsigned char head[29];
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got != sizeof head || std::memcmp(head, kSignature, 8) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0)
    return false;
  out.format = "png";
  out.width = int(bigEndian32(head + 16));
  out.height = int(bigEndian32(head + 20));
  out.bits = head[24];
  const int colourType = head[25];
  out.channels = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
  return true;
}

long long fileBytes(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool isHeightRole(const std::string& role) {
  return role == "height16" || role == "height_raw" || role == "height_float";
}

}  // namespace

std::string exportFileRole(const std::string& name) {
  if (name == "color.png") return "color";
  if (name == "roughness.png") return "roughness";
  if (name == "detail_height.png") return "detail_height";
  if (name == "height_16bit.png") return "height16";
  if (name == "height_info.txt") return "height_info";
  if (name == "normal.png") return "normal";
  if (name == "ao.png") return "ao";
  for (const char* m : kTerrainMasks)
    if (name == std::string(m) + ".png") return std::string("terrain_mask:") + m;
  if (name.rfind("mask_", 0) == 0 && endsWith(name, ".png"))
    return "mask:" + name.substr(5, name.size() - 9);
  if (name.rfind("height_", 0) == 0 && endsWith(name, ".r16")) return "height_raw";
  return {};
}

nlohmann::ordered_json heightJson(const HeightSummary& h) {
  nlohmann::ordered_json j;
  j["hmin"] = h.lowest;
  j["hmax"] = h.highest;
  j["range"] = h.range;
  j["hminMetres"] = double(h.lowest) * h.unitScale;
  j["hmaxMetres"] = double(h.highest) * h.unitScale;
  j["rangeMetres"] = double(h.range) * h.unitScale;
  j["texelSize"] = h.texelSize;
  j["texelSizeMetres"] = h.texelSize * h.unitScale;
  return j;
}

nlohmann::ordered_json describeFile(const std::string& folder, const ManifestFile& file,
                                    const HeightSummary& heights, const std::string& sha256) {
  nlohmann::ordered_json j;
  std::string relative = file.path;
  if (relative.rfind(folder, 0) == 0) relative = relative.substr(folder.size());
  j["path"] = relative;
  j["role"] = file.role;
  Layout layout;
  if (endsWith(file.path, ".png")) {
    if (!pngLayout(file.path, layout))
      throw CommandError("cannot read the header of '" + file.path + "'");
  } else if (endsWith(file.path, ".r16")) {
    const long long bytes = fileBytes(file.path);
    const long long side = std::llround(std::sqrt(double(std::max(bytes, 0LL)) / 2.0));
    layout = {"r16", int(side), int(side), 1, 16};
    if (file.extra.contains("width")) {  // tiles and engine sizes say their own sides
      layout.width = file.extra["width"];
      layout.height = file.extra["height"];
    }
  } else if (endsWith(file.path, ".exr")) {
    layout = {"exr", file.extra.value("width", 0), file.extra.value("height", 0), 1, 32};
  } else {
    layout.format = "txt";
  }
  j["format"] = layout.format;
  if (layout.format != "txt") {
    j["width"] = layout.width;
    j["height"] = layout.height;
    j["channels"] = layout.channels;
    j["bitDepth"] = layout.bits;
    j["sampleFormat"] = layout.format == "exr" ? "float" : "unsigned integer";
    j["byteOrder"] = layout.bits == 8         ? "none"
                     : layout.format == "png" ? "big-endian"
                                              : "little-endian";
    j["colourSpace"] = file.role == "color" ? "sRGB" : "linear";
    j["rowOrder"] = "row 0 = +Y";
    j["columnOrder"] = "column 0 = -X";
  }
  if (isHeightRole(file.role)) {
    const nlohmann::ordered_json range = heightJson(heights);
    for (const auto& [k, v] : range.items()) j[k] = v;
    if (file.role != "height_float")
      j["codeMeaning"] = "height = hmin + code / 65535 * range (scene units)";
    else
      j["valueMeaning"] = "height in scene units";
  }
  if (file.role == "normal" || file.role == "normal_detail") {
    j["normalConvention"] = {{"space", "tangent"},
                             {"up", "+Z"},
                             {"red", "+X"},
                             {"green", "+Y"},
                             {"encoding", "component * 0.5 + 0.5, 8-bit"}};
    j["use"] = file.role == "normal"
                   ? "the height field's whole normal: for a flat plane or a distant level of "
                     "detail; on the terrain's own mesh, which carries the relief, use "
                     "normal_detail"
                   : "on the terrain's own mesh (meshGrid vertices a side, as geolume mesh writes "
                     "it): the normal of the height field less the mesh's surface, bilinear "
                     "between its vertices";
  }
  for (const auto& [k, v] : file.extra.items())
    if (k != "width" && k != "height") j[k] = v;
  j["bytes"] = fileBytes(file.path);
  j["sha256"] = sha256;
  return j;
}

}  // namespace geolume
