// Reading the terrain material outside a render: its colour over the whole terrain as 8-bit sRGB
// pixels, row 0 at the terrain's maximum Y, hillshaded or flat (`geolume preview` writes them as
// a PNG), and its value at one point (`geolume shade`). The Python module hands out both.
#pragma once

#include <cstdint>
#include <vector>

class Texmap;

namespace geolume {

struct TerrainSession;

// The hillshade factors of an n x n picture of the terrain on s's node, from the export's height
// field (app/hillshade.h). Throws CommandError when the heights cannot be read.
std::vector<float> previewShadeFactors(const TerrainSession& s, int n);

// n x n pixels of 3 bytes (row-major) of map, which must have been updated, each colour scaled
// by shade (n x n factors, or empty for none). Rows are evaluated in parallel: a whole row a call
// through the plug-in's material-rows interface, or texel by texel through bake shade contexts
// for a map that interface does not shade.
std::vector<uint8_t> materialPreviewPixels(Texmap* map, int n, const std::vector<float>& shade);

// map (updated) evaluated at (u, v) through a bake shade context as a 1 x 1 bake would (UVW
// (u, v, 0), derivative 1/1024): colour and mono, linear.
struct MaterialSample {
  float r = 0, g = 0, b = 0, mono = 0;
};
MaterialSample shadeMaterial(Texmap* map, float u, float v);

}  // namespace geolume
