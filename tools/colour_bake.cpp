// The bake shades the map strip by strip (rows handed out in chunks of 4, each row shaded side by
// side, as EvalColor would shade it through bake shade contexts) into a strip buffer of host
// pixels and puts each strip into the bitmap before the next, so the buffer stays at 32 MiB
// whatever the resolution; the bitmap itself holds the whole image.
#include "tools/colour_bake.h"

#include <omp.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "host/allocation_note.h"
#include "host/bitmap.h"
#include "io/colour_encoding.h"
#include "material/terrain_map.h"

namespace tools {

int bakeResolution(int resolution) {
  return std::min(std::max(resolution, 16), 16384);
}

int bakeStripRows(int s) {
  return std::max(std::min(kBakeStripPixels / s, s), 1);
}

bool bake(TerrainMap& map, int resolution, const std::string& file, TimeValue t) {
  const int s = bakeResolution(resolution);
  map.Reset();
  Interval valid = Interval::Forever();
  map.Update(t, valid);
  for (int i = 0; i < map.NumSubTexmaps(); ++i)
    if (Texmap* sub = map.GetSubTexmap(i)) sub->LoadMapFiles(t);

  const BitmapInfo info(BitmapType::kTrueColor, s, s, file);
  std::unique_ptr<Bitmap> bitmap(TheManager().Create(info));
  if (!bitmap) return false;
  const int rows = bakeStripRows(s);
  // The strip and one row of colours per thread, taken here: nothing in the team allocates.
  const int threads = omp_get_max_threads();
  std::vector<BitmapPixel> strip;
  std::vector<AColor> colourRows;
  try {
    strip.resize(static_cast<size_t>(rows) * static_cast<size_t>(s));
    colourRows.resize(static_cast<size_t>(s) * static_cast<size_t>(threads));
  } catch (const std::bad_alloc&) {
    host::noteAllocationFailure("the bake's rows of pixels");
    return false;
  }
  bool accepted = true;
  for (int y0 = 0; y0 < s && accepted; y0 += rows) {
    const int y1 = std::min(y0 + rows, s);
#pragma omp parallel num_threads(threads)
    {
      AColor* colours = colourRows.data() + static_cast<size_t>(omp_get_thread_num()) * s;
#pragma omp for schedule(dynamic, 4)
      for (int i = y0; i < y1; ++i) {
        map.evalRow(t, i, s, colours);
        BitmapPixel* out = strip.data() + static_cast<size_t>(i - y0) * static_cast<size_t>(s);
        for (int j = 0; j < s; ++j)
          out[j] = {geolume::io::unitToWord(colours[j].r), geolume::io::unitToWord(colours[j].g),
                    geolume::io::unitToWord(colours[j].b), 65535};
      }
    }
    for (int i = y0; i < y1 && accepted; ++i)
      accepted = bitmap->PutPixels(0, i, s, strip.data() + static_cast<size_t>(i - y0) * s);
  }
  bool written = false;
  if (accepted && bitmap->OpenOutput(info)) {
    written = bitmap->Write(info);
    bitmap->Close(info);
  }
  return accepted && written;
}

}  // namespace tools
