// geolume preview FILE.png [--size S] [--flat]: the terrain material's colour over the whole
// terrain as an 8-bit sRGB picture, row 0 at the terrain's maximum Y, hillshaded from the export's
// height field (app/hillshade.h) unless --flat. Rows are evaluated in parallel after the map was
// updated once here: a whole row a call through the plug-in's material-rows interface, or texel
// by texel through bake shade contexts for a map that interface does not shade.
#include <omp.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli_common.h"
#include "app/hillshade.h"
#include "app/terrain_session.h"
#include "common/bake_sc.h"
#include "common/export_heights_api.h"
#include "common/material_rows_api.h"
#include "common/terrain_data_api.h"
#include "host/png_image.h"
#include "host/simple_object.h"
#include "host/texmap.h"
#include "io/atomic_write.h"

namespace geolume {

namespace {

struct PreviewOptions {
  std::string out;
  int size = 1024;
  bool flat = false;
};

// The hillshade's height field has at most this many cells a side (64 MiB of floats); a larger
// picture takes its slopes from the field's bilinear surface.
constexpr int kMaxShadeCells = 4096;

// The hillshade factors of an n x n picture of the terrain on session's node.
std::vector<float> shadeFactors(const TerrainSession& s, int n) {
  ExportHeightsInterface* heights = exportHeightsInterface();
  TerrainDataInterface* data = terrainDataInterface();
  TerrainStatusFields status;
  if (!heights || !data || !data->statusFields(s.node, status))
    throw CommandError("the terrain's heights cannot be read for the hillshade");
  const int g = std::min(n, kMaxShadeCells) + 1;
  std::vector<float> field;
  float lowest = 0.0f, highest = 0.0f;
  if (!heights->sampleHeights(s.node, g, field, lowest, highest))
    throw CommandError("the terrain's heights cannot be read for the hillshade");
  return hillshadeFactors(field, g, float(status.size / double(g - 1)), n);
}
PreviewOptions gPreview;

// Linear 0..1 to an sRGB-encoded byte.
uint8_t srgbByte(float linear) {
  const float x = linear < 0.0f ? 0.0f : (linear > 1.0f ? 1.0f : linear);
  const float e = x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
  const float c = e < 0.0f ? 0.0f : (e > 1.0f ? 1.0f : e);
  return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

int runPreview(const GlobalOptions& options) {
  const int n = gPreview.size;
  // The picture is always PNG: another name would give a file whose bytes its name belies.
  if (!hasPngExtension(gPreview.out))
    throw InputError("preview '" + gPreview.out + "': the picture is written as PNG, name it .png");
  SessionGuard guard;
  TerrainSession s = openTerrainSession(options, true);
  static_cast<SimpleObject2*>(s.terrain)->GetMesh(0);
  Texmap* map = s.material;
  Interval valid = Interval::Forever();
  map->Update(0, valid);
  const std::vector<float> shade = gPreview.flat ? std::vector<float>() : shadeFactors(s, n);
  std::vector<uint8_t> pixels(static_cast<size_t>(n) * n * 3);
  MaterialRowsInterface* rows = materialRowsInterface();
#pragma omp parallel
  {
    std::vector<AColor> row(n);
#pragma omp for schedule(dynamic, 8)
    for (int i = 0; i < n; ++i) {
      if (!rows || !rows->evalRow(map, 0, i, n, row.data()))
        for (int j = 0; j < n; ++j) {
          BakeSC sc = BakeSC::texel(0, j, i, n);
          row[j] = map->EvalColor(sc);
        }
      if (!shade.empty())
        for (int j = 0; j < n; ++j) {
          const float f = shade[static_cast<size_t>(i) * n + j];
          row[j].r *= f;
          row[j].g *= f;
          row[j].b *= f;
        }
      for (int j = 0; j < n; ++j) {
        uint8_t* p = &pixels[(static_cast<size_t>(i) * n + j) * 3];
        p[0] = srgbByte(row[j].r);
        p[1] = srgbByte(row[j].g);
        p[2] = srgbByte(row[j].b);
      }
    }
  }
  std::vector<uint8_t> png;
  std::string error;
  if (!encodePng8(n, n, 3, pixels.data(), png, &error)) throw CommandError(error);
  try {
    io::writeFileAtomic(gPreview.out,
                        std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  } catch (const io::WriteError& e) {
    throw InputError(e.what());
  }
  closeTerrainSession(options);
  char line[512];
  std::snprintf(line, sizeof line, "preview %d x %d -> %s", n, n, gPreview.out.c_str());
  reportProgress(options, line);
  return kExitOk;
}

CommandRun setupPreview(CLI::App& command) {
  command.add_option("FILE", gPreview.out, "PNG file to write")->required();
  command.add_option("--size", gPreview.size, "Edge length in pixels (default 1024)")
      ->check(CLI::Range(1, 16384));
  command.add_flag("--flat", gPreview.flat,
                   "The material's colour alone, without the hillshade (light from the north-west, "
                   "45 degrees up)");
  command.footer("Example: geolume --set terrain.type=4 preview volcano.png --size 512");
  return &runPreview;
}

const CommandRegistrar kRegistrar{"preview", "Write a picture of the terrain material's colour",
                                  &setupPreview};

}  // namespace

}  // namespace geolume
