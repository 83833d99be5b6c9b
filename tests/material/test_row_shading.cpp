// Shading texels side by side gives every texel its point-by-point value bit for bit: the row
// evaluation against EvalColor over a table of terrains, settings, outputs and grid sizes; the
// lane forms of the noise, lattice and pattern primitives against the float forms at ordinary and
// extreme coordinates; and the lane mask sample and normal against sampleMasks and gridNormal.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/closeup_patterns.h"
#include "host/bitmap_tex.h"
#include "host/shape.h"
#include "material/layer_weights.h"
#include "material/mask_lanes.h"
#include "material_fixture.h"
#include "terrain/terrain_params.h"

namespace {

using namespace mat;

// Compares the stored bytes instead of using ==, so 0.0 and -0.0 count as different, and a NaN
// equals another NaN with the same bits.
bool sameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Lanes holding values[first .. first + kLanes), wrapping around the list.
FLanes lanesOf(const std::vector<float>& values, size_t first) {
  FLanes v;
  // The modulo lets a block run past the end: in a list of 324 values, first = 323 puts the last
  // value in lane 0 and value 0 in lane 1. The list must not be empty, or the modulo divides by
  // zero.
  for (int l = 0; l < kLanes; ++l) v[l] = values[(first + l) % values.size()];
  return v;
}

// Coordinates noise meets, with the edges of the fast lane paths: zeros, halves, whole values,
// 2^23 and 2^31 and beyond (floors by floorf, lattice values wrapping), mixed in every block.
std::vector<float> probeCoordinates() {
  // 8388607.5 is the largest float below 2^23 and the last with a fraction, since from 2^23 on
  // floats are whole. 2147483648 is one past the largest signed 32-bit integer, and -0.9999999
  // must floor to -1 although it truncates to 0.
  std::vector<float> c = {0.0f,        -0.0f,        0.5f,          -0.5f,       1.0f,
                          -1.0f,       2.999999f,    -2.0001f,      1e-30f,      -1e-30f,
                          8388607.5f,  -8388607.5f,  8388608.0f,    -8388609.0f, 123456.78f,
                          -0.9999999f, 2147483648.f, -2147483648.f, 3.5e9f,      -5e12f,
                          1e15f,       16777217.0f,  -4194304.25f,  65535.99f};
  // The fixed seed repeats the same draws on each run with the same standard library, so a failing
  // coordinate can be found again.
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> near(-3000.0f, 3000.0f);
  for (int i = 0; i < 300; ++i) c.push_back(near(rng));
  return c;
}

TEST(LanePrimitives, EqualTheFloatFormsAtEveryCoordinate) {
  const std::vector<float> c = probeCoordinates();
  for (size_t first = 0; first < c.size(); ++first) {
    // With 324 values, a step of 7 takes y's start through every entry once, as x's does, because
    // 7 and 324 share no factor. The two indices differ by 6 * first + 3, which is odd while 324
    // is even, so a lane never pairs an entry with itself.
    const FLanes x = lanesOf(c, first), y = lanesOf(c, first * 7 + 3);
    FLanes flx, fly;
    ULanes ix, iy;
    // Handles both axes in one call, and is held to the same one-axis results as the separate
    // floorExact and latticeOf calls that follow.
    latticeCell(x, y, flx, fly, ix, iy);
    const FLanes floors = floorExact(x);
    const ULanes lattice = latticeOf(floors);
    const FLanes gradient = gen::gradientNoise2(x, y), value = gen::valueNoise2(x, y);
    FLanes f1, f2;
    gen::cellDistances(x, y, 48, f1, f2);
    for (int l = 0; l < kLanes; ++l) {
      // Six decimals are printed, so 1e-30 appears as 0.000000 in a failure message.
      const std::string at = std::to_string(x[l]) + ", " + std::to_string(y[l]);
      ASSERT_TRUE(sameBits(flx[l], floorExact(x[l])) && sameBits(fly[l], floorExact(y[l]))) << at;
      ASSERT_EQ(ix[l], latticeOf(floorExact(x[l]))) << at;
      ASSERT_EQ(iy[l], latticeOf(floorExact(y[l]))) << at;
      ASSERT_TRUE(sameBits(floors[l], floorExact(x[l]))) << at;
      ASSERT_EQ(lattice[l], latticeOf(floorExact(x[l]))) << at;
      ASSERT_TRUE(sameBits(gradient[l], gradientNoise2(x[l], y[l]))) << at;
      ASSERT_TRUE(sameBits(value[l], valueNoise2(x[l], y[l]))) << at;
      // The third argument has to match the 48 given to the lane form above, or the two sides
      // would evaluate different inputs.
      const CellDistances d = cellDistances(x[l], y[l], 48);
      ASSERT_TRUE(sameBits(f1[l], d.f1) && sameBits(f2[l], d.f2)) << at;
    }
  }
}

// The input has only 2^24 possible values, so all of them are tried instead of a sample.
TEST(LanePrimitives, CornerValuesEqualTheDivisionForEveryHash) {
  ULanes k;
  for (uint32_t first = 0; first < (1u << 24); first += kLanes) {
    for (int l = 0; l < kLanes; ++l) k[l] = first + uint32_t(l);
    // The argument type picks the overload: a ULanes block here, a single uint32_t in the check
    // below.
    const FLanes got = unitOf24(k);
    for (int l = 0; l < kLanes; ++l) ASSERT_TRUE(sameBits(got[l], unitOf24(k[l]))) << k[l];
  }
}

TEST(LanePrimitives, PatternsEqualTheFloatFormsUnderEveryFootprint) {
  const float size = 40.0f;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-4000.0f, 4000.0f), tilt(-0.7f, 0.7f);
  std::vector<float> xs, ys, ns;
  for (int i = 0; i < 4 * kLanes; ++i) {
    xs.push_back(pos(rng));
    ys.push_back(pos(rng));
    ns.push_back(tilt(rng));
  }
  ns[0] = ns[1] = 0.0f;  // flat ground for the streaks
  // Comparing zero with zero is true in each lane, which gives a mask with all lanes switched on.
  // No result may then be left out as unneeded.
  const ILanes live = splat(0.0f) == 0.0f;
  // No footprint, fine, the default bake's, coarse enough to drop octaves and fade passes, and
  // beyond every feature.
  for (float fw : {0.0f, 0.02f, 1.953125f, 9.0f, 30.0f, 200.0f}) {
    // Depends on size and footprint alone, so one value serves all points of this footprint. The
    // float forms take no such argument, so the comparison also covers passing it in from outside.
    const PatternOctaves o = patternOctaves(size, fw);
    for (size_t first = 0; first < xs.size(); first += kLanes) {
      const FLanes x = lanesOf(xs, first), y = lanesOf(ys, first);
      const FLanes nx = lanesOf(ns, first), ny = lanesOf(ns, first + 11);
      // Walks the pattern constants as consecutive integers, so a type added between these two is
      // tested too, and one added after kRiverbedPattern is not.
      for (int type = kGrassPattern; type <= kRiverbedPattern; ++type) {
        const FLanes w = gen::naturalPattern(type, x, y, size, fw, o, live);
        for (int l = 0; l < kLanes; ++l)
          ASSERT_TRUE(sameBits(w[l], naturalPattern(type, x[l], y[l], size, fw)))
              << "type " << type << " fw " << fw;
      }
      // Runs one value past kStyleErodedStreaks, so both forms must also agree on a style number
      // beyond the last one named here.
      for (int style = kStyleRockyCells; style <= kStyleErodedStreaks + 1; ++style) {
        const FLanes w = gen::stylePattern(style, x, y, size, fw, nx, ny, o, live);
        for (int l = 0; l < kLanes; ++l)
          ASSERT_TRUE(sameBits(w[l], stylePattern(style, x[l], y[l], size, fw, nx[l], ny[l])))
              << "style " << style << " fw " << fw;
      }
    }
  }
}

// A hand-made terrain with every grid filled and paint, for the mask samples.
TEST(LaneMasks, EqualSampleMasksAndGridNormal) {
  theScene().clear();
  mattest::HandTerrain t(33, [](int x, int y) { return 0.4f * x + 3.0f * std::sin(0.5f * y); });
  SolveResult& r = t.t->viewResult;
  for (size_t i = 0; i < r.height.size(); ++i) {
    r.waterSum[i] = float(i % 17);
    // The cast comes before the subtraction because i is unsigned: 0 - 6 would wrap to a huge
    // number instead of giving -6. The values run from -6 to 6, so both signs of height change
    // occur.
    r.heightChange[i] = float(int(i % 13) - 6);
    r.riverMask[i] = float(i % 5) * 0.25f;
    r.dropFlow[i] = float(i % 11);
  }
  // Follows the writes above, so that whatever it derives from the grids is derived from the new
  // values.
  t.refresh();
  t.t->paintResolution = 5;
  // Eight layer bytes for each of the 5 x 5 texels, 200 in all. As 37 is odd, the fill below gives
  // each byte a different value; byte 7, for example, gets 259 % 256 = 3.
  t.t->paintTexels.resize(5 * 5 * 8);
  for (size_t i = 0; i < t.t->paintTexels.size(); ++i)
    t.t->paintTexels[i] = uint8_t((i * 37) % 256);
  // Points out of order and far apart, then along a row (a few neighbouring cells), at the start,
  // inside and at the end of the grid's rows.
  const std::vector<std::vector<float>> rows = {
      {0.0f, 1.0f, 0.5f, 0.013f, 0.987f, 0.33f, 0.999999f, 0.25f},
      {0.0f, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f},
      {0.4f, 0.405f, 0.41f, 0.415f, 0.42f, 0.425f, 0.43f, 0.435f},
      {0.93f, 0.94f, 0.95f, 0.96f, 0.97f, 0.98f, 0.99f, 1.0f}};
  // The pass with flow has to come first, since clearing the grid is not undone.
  for (bool flow : {true, false}) {
    if (!flow) t.t->viewMasks.flow.clear();  // a source without a flow grid samples 0
    // Taken anew in each pass, after the clear, so the source describes the grids as they now
    // stand.
    const TerrainQuery q = t.t->query();
    const SampleSource source = selectSource(q);
    ASSERT_TRUE(maskSourceUsable(source));
    for (float v : {0.0f, 0.37f, 1.0f, 0.5f})
      for (const std::vector<float>& us : rows) {
        MaskLanes s;
        FLanes nx, ny;
        // Only u varies between lanes; the whole block shares one v, as the texels of a row do.
        const FLanes u = lanesOf(us, 0);
        sampleMaskLanes(source, q.size, q.paint, u, v, s, &nx, &ny);
        for (int l = 0; l < kLanes; ++l) {
          MaskSample want;
          ASSERT_TRUE(sampleMasks(source, q.size, q.paint, u[l], v, want));
          // The order must match the wanted list below, because a failure reports only the index:
          // field 3 is wetness in both.
          const float got[] = {s.slopeSine[l],  s.slopeDegrees[l], s.height[l], s.wetness[l],
                               s.deposition[l], s.river[l],        s.flow[l],   s.cavity[l],
                               s.ridges[l],     s.talus[l]};
          const float wanted[] = {want.slopeSine,  want.slopeDegrees, want.height, want.wetness,
                                  want.deposition, want.river,        want.flow,   want.cavity,
                                  want.ridges,     want.talus};
          for (int f = 0; f < 10; ++f)
            EXPECT_TRUE(sameBits(got[f], wanted[f]))
                << "field " << f << " at " << u[l] << ", " << v;
          for (int p = 0; p < 8; ++p) EXPECT_TRUE(sameBits(s.painted[p][l], want.painted[p])) << p;
          // The lane call returns just x and y of the normal, so z has nothing to be compared
          // with.
          const Point3 n = gridNormal(source, u[l], v);
          EXPECT_TRUE(sameBits(nx[l], n.x) && sameBits(ny[l], n.y)) << u[l] << ", " << v;
        }
      }
  }
  EXPECT_FALSE(maskSourceUsable(SampleSource{}));
  theScene().clear();
}

// A solved terrain on a node, small enough for a quick solve.
TerrainObject* solvedTerrain(const char* name, INode*& node) {
  // The caller gets the node for linking a map and the object for its parameters. BuildMesh is
  // left to the caller, which first applies each case's own settings.
  auto* terrain = new TerrainObject();
  IParamBlock2* b = terrain->pblock;
  b->SetValue(terrain_param::kResolution, 0, 65);
  b->SetValue(terrain_param::kErosionIters, 0, 10);
  b->SetValue(terrain_param::kDroplets, 0, 10);
  b->SetValue(terrain_param::kUseGpu, 0, 0);
  b->SetValue(terrain_param::kTerraceTilt, 0, 12.0f);
  b->SetValue(terrain_param::kTerraceDir, 0, 30.0f);
  node = theScene().CreateObjectNode(terrain, name);
  return terrain;
}

// One row of the table: which terrain to use, what to change on it and on a fresh map, and the
// grid and outputs to compare. Terrain changes outlive the case, so each parameter set there needs
// a reset at the end of the loop.
struct RowCase {
  const char* what;
  bool river;  // the terrain with a river and paint
  std::function<void(IParamBlock2& terrain, IParamBlock2& map)> set;
  int size;  // of the grid; a dozen of its rows are shaded
  std::vector<int> outputs;
};

// Each case sets parameters, builds the terrain and then shades the same rows twice, once with
// evalRow and once texel by texel with EvalColor. It does so without sub-maps first and with them
// second.
TEST(RowShading, EqualsEvalColorAtEveryTexel) {
  theScene().clear();
  INode* plainNode = nullptr;
  INode* riverNode = nullptr;
  TerrainObject* plain = solvedTerrain("Plain", plainNode);
  TerrainObject* river = solvedTerrain("River", riverNode);
  auto* spline = new SplineShape();
  spline->addCurve(makePolyline({{-450, -200, 0}, {0, 50, 0}, {450, 120, 0}}));
  river->pblock->SetValue(terrain_param::kRiverNode, 0,
                          theScene().CreateObjectNode(spline, "Course"));
  river->paintResolution = 16;
  river->paintTexels.assign(16 * 16 * 8, 0);
  // The condition reduces to (2i + l) % 5 == 0, so one or two of the eight layers are written per
  // texel and the rest stay 0. Texel 0 writes layers 0 and 5, with values 0 and 145.
  for (int i = 0; i < 16 * 16; ++i)
    for (int l = 0; l < 8; ++l)
      if ((i * 37 + l * 91) % 5 == 0)
        river->paintTexels[i * 8 + l] = uint8_t((i * 13 + l * 29) % 256);
  // Three by two texels of three channels, 18 bytes, with no two texels alike, so reading the
  // wrong texel changes the colour.
  const std::string png = mattest::writeTestPng(
      "rows.png", 3, 2, 3,
      {200, 10, 10, 10, 200, 10, 10, 10, 200, 90, 90, 90, 30, 60, 90, 250, 5, 40});

  using namespace map_param;
  using terrain_param::kDetailSeed;
  using terrain_param::kDetailStyle;
  // Output 0 is the colour. 150 lies in the range above 100, where the shading tests expect 101
  // and 250 to give that same colour.
  const std::vector<int> full = {0, kRoughnessOutput, 150};
  const RowCase cases[] = {
      {"defaults at the bake footprint", false, [](IParamBlock2&, IParamBlock2&) {}, 1024, full},
      {"short last block", false, [](IParamBlock2&, IParamBlock2&) {}, 37, {0}},
      {"coarse footprint", false, [](IParamBlock2&, IParamBlock2&) {}, 16, {0}},
      {"fine footprint", false, [](IParamBlock2&, IParamBlock2&) {}, 2053, {0}},
      {"rocky cells", false,
       [](IParamBlock2& t, IParamBlock2&) {
         t.SetValue(kDetailStyle, 0, 1);
         t.SetValue(kDetailSeed, 0, 7);
       },
       515, full},
      {"shale",
       false,
       [](IParamBlock2& t, IParamBlock2&) { t.SetValue(kDetailStyle, 0, 2); },
       515,
       {0}},
      {"wind ripples",
       false,
       [](IParamBlock2& t, IParamBlock2&) { t.SetValue(kDetailStyle, 0, 3); },
       515,
       {0}},
      {"cracks",
       false,
       [](IParamBlock2& t, IParamBlock2&) { t.SetValue(kDetailStyle, 0, 4); },
       515,
       {0}},
      {"streaks", false, [](IParamBlock2& t, IParamBlock2&) { t.SetValue(kDetailStyle, 0, 5); },
       515, full},
      {"seed far out, tiny detail",
       false,
       [](IParamBlock2& t, IParamBlock2&) {
         t.SetValue(kDetailSeed, 0, 99999);
         t.SetValue(terrain_param::kCloseupSize, 0, 0.05f);
       },
       203,
       {0}},
      {"river and paint", true, [](IParamBlock2&, IParamBlock2&) {}, 1024, full},
      {"hard blend, no detail colour, hard rock step", true,
       [](IParamBlock2&, IParamBlock2& m) {
         m.SetValue(kHeightBlend, 0, 1.0f);
         m.SetValue(kDetailColor, 0, 0.0f);
         // The start lies above the end, so there is no ramp between them, and both evaluations
         // must treat the reversed range alike.
         m.SetValue(kRockStart, 0, 40.0f);
         m.SetValue(kRockEnd, 0, 20.0f);
         m.SetValue(kNoiseBreak, 0, 1.0f);
       },
       301, full},
      {"no height blend, no bands, no break-up",
       true,
       [](IParamBlock2&, IParamBlock2& m) {
         // Zero is the other end of the range from the case above, which sets the blend and the
         // break-up to 1.
         m.SetValue(kHeightBlend, 0, 0.0f);
         m.SetValue(kStrataBands, 0, 0);
         m.SetValue(kNoiseBreak, 0, 0.0f);
       },
       301,
       {0}},
      {"mask outputs", true, [](IParamBlock2&, IParamBlock2&) {}, 24, {3, 7, 15, 20}},
  };
  for (const RowCase& c : cases) {
    INode* node = c.river ? riverNode : plainNode;
    TerrainObject* terrain = c.river ? river : plain;
    std::unique_ptr<TerrainMap> map(mattest::linkedMap(node));
    // Runs before BuildMesh and Update, so that the mesh and the map's state are both made from
    // this case's settings.
    c.set(*terrain->pblock, *map->pblock);
    terrain->BuildMesh(0);
    // Without sub-maps first, because the ones added in the second pass stay on the map until it
    // is destroyed.
    for (bool maps : {false, true}) {
      if (maps) {
        auto* rock = new BitmapTex();
        ASSERT_TRUE(rock->SetMapName(png));
        map->SetSubTexmap(kRock, rock);
        auto* painted2 = new BitmapTex();
        ASSERT_TRUE(painted2->SetMapName(png));
        map->SetSubTexmap(kPainted1 + 1, painted2);
        // Ties the projection to the grid size: odd sizes such as 515 or 301 turn triplanar on,
        // even ones such as 1024 or 24 turn it off. Changing a case's size can therefore change
        // what it covers.
        map->pblock->SetValue(kTriplanar, 0, c.size % 2);
      }
      Interval valid;
      // Needed after the parameters and sub-maps change and before any shading. The output
      // override is set later, inside the loop, without another Update.
      map->Update(0, valid);
      for (int output : c.outputs) {
        map->outputOverride = output;
        std::vector<AColor> row(c.size);
        int differs = 0;
        // Spreads about a dozen rows over the grid: size 1024 gives step 85 and 13 rows, from 0 to
        // 1020. The minimum of 1 for small grids keeps the loop moving.
        const int step = c.size > 12 ? c.size / 12 : 1;
        for (int i = 0; i < c.size; i += step) {
          map->evalRow(0, i, c.size, row.data());
          for (int j = 0; j < c.size; ++j) {
            BakeSC sc = BakeSC::texel(0, j, i, c.size);
            const AColor want = map->EvalColor(sc);
            // Compares all four channels by their bytes, so a difference in the last bit or in the
            // sign of a zero fails.
            ASSERT_EQ(std::memcmp(&row[j], &want, sizeof want), 0)
                << c.what << (maps ? " with maps" : "") << ", output " << output << ", texel " << j
                << ", " << i << ": " << row[j].r << " vs " << want.r;
            // Counts texels that differ from the first of their own row; a change only from one
            // row to the next does not count.
            differs += !(row[j] == row[0]);
          }
        }
        // Two evaluations that both return one flat colour would agree without proving much, so
        // each output must vary along some row.
        EXPECT_GT(differs, 0) << c.what << ": the grid shades something";
      }
    }
    // Back to the terrain's defaults for the next case.
    terrain->pblock->SetValue(kDetailStyle, 0, 0);
    // Both terrains are shared between cases while the map is made anew, so only terrain settings
    // are put back. A case that sets a further terrain parameter must have it restored here.
    terrain->pblock->SetValue(kDetailSeed, 0, 0);
    terrain->pblock->SetValue(terrain_param::kCloseupSize, 0, 40.0f);
  }
  theScene().clear();
}

TEST(RowShading, WithoutATerrainTheRowIsMidGrey) {
  theScene().clear();
  std::unique_ptr<TerrainMap> map(new TerrainMap());
  std::vector<AColor> row(11);
  // The map is linked to no node and Update is never called, yet all 11 texels must still be
  // written.
  map->evalRow(0, 3, 11, row.data());
  for (const AColor& c : row) EXPECT_EQ(c, (AColor{0.5f, 0.5f, 0.5f, 1.0f}));
}

}  // namespace
