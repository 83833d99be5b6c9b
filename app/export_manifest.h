// The manifest of an export: <prefix>manifest.json beside the files, saying what each file is
// (role, size, channels, bit depth, byte order, colour space, row order, SHA-256), what its
// heights mean (range in scene units and metres, texel size), and every parameter the terrain
// and its material had, so a pipeline can check, import and regenerate the set.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/engine_profiles.h"

namespace geolume {

// The height field the height files of a set encode.
struct HeightSummary {
  int samples = 0;                       // per side
  float lowest = 0.0f;                   // scene units
  float highest = 0.0f;                  // scene units
  float range = 0.0f;                    // what the codes span (io::heightRange)
  double texelSize = 0.0;                // scene units between samples
  double unitScale = kDefaultUnitScale;  // metres per scene unit
};

// One file of the set, described by the program that wrote or read it.
struct ManifestFile {
  std::string path;  // full path as written
  std::string role;  // color, roughness, mask:NAME, terrain_mask:NAME, detail_height, height16,
                     // height_raw, height_float, height_info, normal, normal_detail, ao
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();  // tile, profile fields
};

// The role of a file the texture export wrote, from its name after the set's prefix; empty for
// a name the export does not write.
std::string exportFileRole(const std::string& nameAfterPrefix);

// The manifest's entry of file: its path relative to folder, role, image layout read from the
// file itself (PNG header, .r16 size, EXR size as written), its SHA-256 (sha256, computed by
// the caller) and for height files the range of heights (from heights). Throws CommandError
// when the file cannot be read.
nlohmann::ordered_json describeFile(const std::string& folder, const ManifestFile& file,
                                    const HeightSummary& heights, const std::string& sha256);

// The height fields every height entry repeats, in scene units and metres.
nlohmann::ordered_json heightJson(const HeightSummary& heights);

}  // namespace geolume
