// geolume preview FILE.png [--size S] [--flat]: the terrain material's colour over the whole
// terrain as an 8-bit sRGB picture, row 0 at the terrain's maximum Y, hillshaded from the export's
// height field unless --flat, after the map was updated once here (app/material_preview.h).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli_common.h"
#include "app/material_preview.h"
#include "app/terrain_session.h"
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

PreviewOptions gPreview;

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
  const std::vector<float> shade = gPreview.flat ? std::vector<float>() : previewShadeFactors(s, n);
  const std::vector<uint8_t> pixels = materialPreviewPixels(map, n, shade);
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
