// Fixtures of the tools tests: a small terrain on a node (no erosion, so it solves quickly;
// flat on request) with a terrain material linked to it, exporting at 1024 with the switches a
// test chooses; the host's file output set to the atomic write; and reading exported files back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/file_output.h"
#include "host/node.h"
#include "host/png_image.h"
#include "host/scene.h"
#include "io/atomic_write.h"
#include "material/terrain_map.h"
#include "material/terrain_map_params.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"
#include "tests/cli/cli_run.h"

namespace toolstest {

namespace fs = std::filesystem;
using namespace terrain_param;

inline void useAtomicFileOutput() {
  setHostFileOutput([](const std::string& path, const HostFileFill& fill) {
    geolume::io::writeFileAtomic(path, fill);
  });
}

// The export switches, in the terrain's parameter order.
struct Switches {
  bool colour = false, normal = false, ao = false, height = false, rough = false, layers = false,
       masks = false;
};

struct ExportTerrain {
  TerrainObject* t;
  INode* node;
  std::unique_ptr<TerrainMap> map;

  // A 40 x 40 grid of side 1000; flat gives height 0 with no refinement detail and no close-up
  // relief, so every surface sample is 0.
  explicit ExportTerrain(bool flat = false, const char* name = "Terrain") {
    t = new TerrainObject();
    node = theScene().CreateObjectNode(t, name);
    IParamBlock2* b = t->pblock;
    b->SetValue(kResolution, 0, 40);
    b->SetValue(kErosionIters, 0, 0);
    b->SetValue(kThermalIters, 0, 0);
    b->SetValue(kDroplets, 0, 0);
    b->SetValue(kDetailErosion, 0, 0);
    b->SetValue(kUseGpu, 0, 0);
    b->SetValue(kExportRes, 0, 0);
    if (flat) {
      b->SetValue(kHeight, 0, 0.0f);
      b->SetValue(kDetailAmount, 0, 0.0f);
      b->SetValue(kCloseupHeight, 0, 0.0f);
    }
    map.reset(new TerrainMap());
    map->pblock->SetValue(map_param::kTerrainNode, 0, node);
    set(Switches{});
  }
  ~ExportTerrain() { theScene().DeleteNode(node); }
  ExportTerrain(const ExportTerrain&) = delete;
  ExportTerrain& operator=(const ExportTerrain&) = delete;

  void set(const Switches& s) {
    IParamBlock2* b = t->pblock;
    b->SetValue(kExportColor, 0, int(s.colour));
    b->SetValue(kExportNormal, 0, int(s.normal));
    b->SetValue(kExportAo, 0, int(s.ao));
    b->SetValue(kExportHeight, 0, int(s.height));
    b->SetValue(kExportRough, 0, int(s.rough));
    b->SetValue(kExportLayers, 0, int(s.layers));
    b->SetValue(kExportMasks, 0, int(s.masks));
  }
};

// The report's lines after the first (the files written).
inline std::vector<std::string> reportFiles(const std::string& report) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

inline std::string firstLine(const std::string& report) {
  return report.substr(0, report.find('\n'));
}

// The PNG as the host's reader (libpng) decodes it; fails the test when it cannot.
inline FloatImage readImage(const fs::path& p) {
  FloatImage im;
  std::string error;
  EXPECT_TRUE(readPng(p.string(), im, &error)) << error;
  return im;
}

// Channel c of pixel (x, y) as the file's 8-bit number.
inline int byteAt(const FloatImage& im, int x, int y, int c) {
  return int(im.rgba[(size_t(y) * im.width + x) * 4 + c] * 255.0f + 0.5f);
}

// Temporaries the atomic write may leave (it must not) anywhere under dir.
inline std::vector<std::string> temporariesUnder(const fs::path& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->path().filename().string().rfind(".geolume-", 0) == 0) found.push_back(it->path());
  return found;
}

}  // namespace toolstest
