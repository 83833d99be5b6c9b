// Landform shapes and shaping steps on hand-checkable cases, the strata factor, and the frame
// of cellHeight (clamp, height scale, sculpt offset, resolution independence).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "solver/generation.h"
#include "solver/kernel_records.h"
#include "solver/landform.h"

namespace {

// A record whose fractal sum is faded out entirely (freq 1: one cell per noise unit, below
// the two-cell limit), so F = 0.5 + (0 - 0.5)·ridge whatever the coordinates.
trn::GenC flatRecord(int seed = 1) {
  trn::GenC g{};
  g.n = 65;
  g.seed = seed;
  g.octaves = 10;
  g.freq = 1.0f;
  g.heightCells = 100.0f;
  g.ridge = 0.5f;
  g.warp = 0.35f;
  g.heightCurve = 1.0f;
  g.invCell = 1.0f;
  return g;
}

TEST(LandformHeight, FadedFractalSumGivesEachTypesBaseValue) {
  struct Case {
    int type;
    float want;
  };
  const Case cases[] = {
      {0, 0.25f},                     // F with the user's ridge 0.5
      {1, 0.6f * 0.25f * 2 + 0.15f},  // h = 0.5 (ridge 0): 0.6·h²·(3 - 2h) + 0.15
      {3, 0.25f + 0.1f * 0.075f},     // c = 0.075 (ridge 0.85) is canyon floor: t = 0
      {5, 0.2f * 0.5f + 0.1f},        // plains: ridge 0
      {7, 0.25f},                     // unknown types are alpine
      {-1, 0.25f},
  };
  const trn::GenC g = flatRecord();
  for (const Case& c : cases)
    EXPECT_NEAR(trn::landformHeight(c.type, 0.3f, 0.7f, 12.5f, -3.25f, g), c.want, 1e-6f)
        << "type " << c.type;
}

TEST(LandformHeight, UnknownTypeBuildsTheAlpineTerrain) {
  SolveSettings s;
  s.resolution = 24;
  s.featureSize = 300.0f;
  trn::GenC alpine = makeGenC(s, 24);
  trn::GenC seven = alpine;
  seven.type = 7;
  for (int y = 0; y < 24; y += 3)
    for (int x = 0; x < 24; x += 2)
      EXPECT_EQ(trn::cellHeight(x, y, alpine), trn::cellHeight(x, y, seven)) << x << "," << y;
}

TEST(LandformHeight, CanyonMesaStepsBetweenFloorAndTable) {
  // c below 0.38 is floor: 0.25 + 0.1·c; above 0.52 table: 0.9 + 0.1·c. Find both on a line.
  SolveSettings s;
  const trn::GenC g = makeGenC(s, 512);
  int floors = 0, tables = 0;
  trn::GenC r = g;
  r.ridge = 0.85f;
  for (float px = -3.0f; px < 3.0f; px += 0.01f) {
    const float c = trn::warpedFbm(px, 0.4f, r);
    const float h = trn::landformHeight(3, 0.5f, 0.5f, px, 0.4f, g);
    if (c < 0.38f) {
      EXPECT_NEAR(h, 0.25f + 0.1f * c, 1e-6f);
      ++floors;
    } else if (c > 0.52f) {
      EXPECT_NEAR(h, 0.9f + 0.1f * c, 1e-6f);
      ++tables;
    }
  }
  EXPECT_GT(floors, 0);
  EXPECT_GT(tables, 0);
}

TEST(LandformHeight, VolcanoCraterAtTheCentre) {
  // Seed -3 makes the cone noise N(0, 0, seed + 3) exactly -1 at the origin: d = -0.12, below
  // 0.06, so the cone is full and the crater subtracts the whole 0.28. F (ridge 0.6) is 0.2.
  const trn::GenC g = flatRecord(-3);
  EXPECT_NEAR(trn::landformHeight(4, 0.5f, 0.5f, 0.0f, 0.0f, g), 0.15f * 0.2f + 0.85f - 0.28f,
              1e-6f);
  // At a corner d >= sqrt(2) - 0.12: no cone, no crater, only the fractal term.
  for (float px : {0.0f, 3.7f})
    EXPECT_NEAR(trn::landformHeight(4, 0.0f, 1.0f, px, 1.1f, g), 0.15f * 0.2f, 1e-6f);
  // Halfway to the edge d = 0.5 + 0.12·f: on the cone, outside the crater.
  const float f = trn::valueNoise(0.8f * 2.0f, 0.0f, 0).v;
  const float d = 0.5f + 0.12f * f;
  EXPECT_NEAR(trn::landformHeight(4, 0.75f, 0.5f, 2.0f, 0.0f, g),
              0.03f + 0.85f * std::pow(1.0f - 1.15f * d, 1.6f), 1e-5f);
}

TEST(LandformHeight, DunesRiseSlowlyAndDropSteeply) {
  // Along x the dune phase advances by 2.6 per noise unit; a windward slope covers three
  // quarters of each period and the lee face the last quarter. Count rising and falling steps.
  const trn::GenC g = flatRecord(11);
  int rising = 0, falling = 0;
  float prev = trn::landformHeight(2, 0.5f, 0.5f, 0.0f, 0.3f, g);
  for (int i = 1; i <= 4000; ++i) {
    const float px = i * 0.001f;
    const float h = trn::landformHeight(2, 0.5f, 0.5f, px, 0.3f, g);
    if (h > prev) ++rising;
    if (h < prev) ++falling;
    EXPECT_GE(h, 0.15f - 1e-6f);
    EXPECT_LE(h, 0.4f + 0.5f + 1e-6f);
    prev = h;
  }
  EXPECT_GT(rising, 2 * falling);
  EXPECT_GT(falling, 0);
  // One point by hand: at the origin with seed -7 the first noise is exactly -1.
  const trn::GenC o = flatRecord(-7);
  const float n8 = trn::valueNoise(0.0f, 0.0f, 1).v;
  const float n9 = trn::valueNoise(0.0f, 0.0f, 2).v;
  const float gd = -1.4f + 0.35f * n8;
  const float fr = gd - std::floor(gd);
  const float l = fr < 0.75f ? fr / 0.75f : (1.0f - fr) * 4.0f;
  const float c = n9 * 0.5f + 0.5f;
  EXPECT_NEAR(trn::landformHeight(2, 0.1f, 0.9f, 0.0f, 0.0f, o),
              0.4f * l * l * (0.4f * c + 0.6f) + (0.35f * c + 0.15f), 1e-6f);
}

TEST(LandformHeight, RollingHillsCapOctavesAtSix) {
  // With octaves 6 and 14 the hills are the same; the alpine type differs.
  SolveSettings s;
  s.resolution = 2048;
  s.featureSize = 2000.0f;
  trn::GenC a = makeGenC(s, 2048);
  a.octaves = 6;
  trn::GenC b = a;
  b.octaves = 14;
  float alpineDiff = 0.0f;
  for (float px = -0.5f; px < 0.5f; px += 0.05f) {
    EXPECT_EQ(trn::landformHeight(1, 0.5f, 0.5f, px, 0.2f, a),
              trn::landformHeight(1, 0.5f, 0.5f, px, 0.2f, b));
    alpineDiff += std::fabs(trn::landformHeight(0, 0.5f, 0.5f, px, 0.2f, a) -
                            trn::landformHeight(0, 0.5f, 0.5f, px, 0.2f, b));
  }
  EXPECT_GT(alpineDiff, 0.0f);
}

TEST(HeightCurve, PowerAfterTheClamp) {
  trn::GenC g = flatRecord();
  g.heightCurve = 2.0f;
  EXPECT_FLOAT_EQ(trn::applyHeightCurve(1.5f, g), 2.25f);
  g.heightCurve = 0.5f;
  EXPECT_FLOAT_EQ(trn::applyHeightCurve(0.25f, g), 0.5f);
  g.heightCurve = 1.0f;
  EXPECT_EQ(trn::applyHeightCurve(0.3f, g), 0.3f);
}

TEST(Terraces, NoSharpnessLeavesTheValueUnchanged) {
  trn::GenC g = flatRecord();
  g.terraces = 3;
  g.terraceSharp = 0.0f;
  for (float v : {0.0f, 0.1f, 0.33f, 0.5f, 0.92f, 1.4f})
    EXPECT_NEAR(trn::applyTerraces(v, 0.2f, 0.8f, 1.0f, 2.0f, g), v, 1e-6f) << v;
  // Tilt and unevenness move the bands, not the value, when there is no sharpness.
  g.tiltX = 0.7f;
  g.tiltY = -0.3f;
  g.terraceNoise = 1.0f;
  for (float v : {0.1f, 0.6f, 1.2f})
    EXPECT_NEAR(trn::applyTerraces(v, 0.9f, 0.1f, 5.3f, -2.2f, g), v, 1e-5f) << v;
}

TEST(Terraces, FullSharpnessFlattensTheLowerBand) {
  trn::GenC g = flatRecord();
  g.terraces = 2;
  g.terraceSharp = 1.0f;  // exponent 13
  // q = 0.2: s = 0.5·0.4^13, value s / 2.
  EXPECT_NEAR(trn::applyTerraces(0.1f, 0.5f, 0.5f, 0.0f, 0.0f, g), 1.6777216e-6f, 1e-8f);
  // Mid-band (f = 0.5) is a fixed point; q = 0.8 is pulled up to within 0.5·0.4^13 / 2 of the
  // next shelf.
  EXPECT_NEAR(trn::applyTerraces(0.25f, 0.5f, 0.5f, 0.0f, 0.0f, g), 0.25f, 1e-6f);
  EXPECT_NEAR(trn::applyTerraces(0.4f, 0.5f, 0.5f, 0.0f, 0.0f, g), 0.5f - 1.6777216e-6f, 1e-7f);
  g.terraces = 0;
  EXPECT_EQ(trn::applyTerraces(0.1f, 0.5f, 0.5f, 0.0f, 0.0f, g), 0.1f);
}

TEST(Terraces, TiltShiftsTheBandsAcrossTheGrid) {
  trn::GenC g = flatRecord();
  g.terraces = 2;
  g.terraceSharp = 1.0f;
  g.tiltX = 0.2f;
  // At the centre the plane is untilted; at u = 1 it sits 0.1 higher: q = (0.1 + 0.05)·2 =
  // 0.3, s = 0.5·0.6^13, value s/2 - 0.1.
  EXPECT_NEAR(trn::applyTerraces(0.05f, 0.5f, 0.5f, 0.0f, 0.0f, g), 0.0f, 1e-4f);
  EXPECT_NEAR(trn::applyTerraces(0.05f, 1.0f, 0.5f, 0.0f, 0.0f, g), -0.0996734826f, 1e-6f);
}

TEST(Terraces, UnevennessVariesWithPosition) {
  trn::GenC g = flatRecord();
  g.terraces = 4;
  g.terraceSharp = 1.0f;
  g.terraceNoise = 1.0f;
  float lo = 1e9f, hi = -1e9f;
  for (float px = 0.0f; px < 10.0f; px += 0.25f) {
    const float v = trn::applyTerraces(0.3f, 0.5f, 0.5f, px, 0.0f, g);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GT(hi - lo, 0.05f);
}

TEST(Plateau, CutsAboveTheTop) {
  trn::GenC g = flatRecord();
  g.plateau = 0.3f;
  EXPECT_NEAR(trn::applyPlateau(1.0f, g), 0.724f, 1e-6f);
  EXPECT_EQ(trn::applyPlateau(0.6f, g), 0.6f);
  g.plateau = 0.0f;
  EXPECT_EQ(trn::applyPlateau(1.0f, g), 1.0f);
}

TEST(Island, FalloffFromCentreToBorder) {
  struct Case {
    float island, u, v, want;
  };
  const Case cases[] = {
      {1.0f, 0.5f, 0.5f, 0.8f},  // island 1: the exact centre keeps its value
      {1.0f, 0.0f, 0.0f, 0.0f},  // corner: d = 0.6 + 0.4·√2 > 1
      {1.0f, 1.0f, 1.0f, 0.0f},
      {0.5f, 1.0f, 0.5f, 0.0f},   // edge middle: d = 1, t = 1
      {0.5f, 0.75f, 0.5f, 0.8f},  // d = 0.5 = 1 - island: falloff not started
      // island 1, d = 0.5 halfway: smoothstep(0.5) = 0.5
      {1.0f, 0.75f, 0.5f, 0.4f},
      {0.0f, 0.0f, 0.0f, 0.8f},  // off
      // island so small that 1 - island is 1: a band of zero width, its edge (0 / 0) unfaded
      {2.4e-41f, 1.0f, 0.5f, 0.8f},
      {2.4e-41f, 0.75f, 0.5f, 0.8f},
      {2.4e-41f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    trn::GenC g = flatRecord();
    g.island = c.island;
    EXPECT_NEAR(trn::applyIsland(0.8f, c.u, c.v, g), c.want, 1e-6f)
        << c.island << " at " << c.u << "," << c.v;
  }
}

TEST(StrataFactor, BandsScaleTheDissolvingRate) {
  trn::EroC e{};
  e.strataFreq = 0.0f;
  e.strataHardness = 1.0f;
  EXPECT_EQ(trn::strataFactor(3.0f, e), 1.0f);  // no bands
  e.strataFreq = 0.5f;
  e.strataHardness = 0.0f;
  EXPECT_EQ(trn::strataFactor(3.0f, e), 1.0f);  // no contrast
  e.strataHardness = 1.0f;
  const float peak = 3.14159265f / 2.0f / 0.5f;  // sin = 1
  EXPECT_NEAR(trn::strataFactor(peak, e), 0.0f, 1e-6f);
  e.strataHardness = 0.6f;
  EXPECT_NEAR(trn::strataFactor(0.0f, e), 0.7f, 1e-6f);
  EXPECT_NEAR(trn::strataFactor(3.0f * peak, e), 1.0f, 1e-6f);  // sin = -1: soft
}

TEST(CellHeight, WithoutSculptIsValueTimesHeightCells) {
  // Faded sum, alpine, ridge 0.5: value 0.25 everywhere.
  const trn::GenC g = flatRecord();
  for (int y = 0; y < g.n; y += 16)
    for (int x = 0; x < g.n; x += 8) EXPECT_FLOAT_EQ(trn::cellHeight(x, y, g), 25.0f);
}

TEST(CellHeight, ShapingRunsInOrderAfterTheClamp) {
  trn::GenC g = flatRecord();
  g.type = 5;            // plains: 0.2
  g.heightCurve = 0.5f;  // sqrt(0.2)
  g.plateau = 0.6f;      // top 0.4: 0.4 + (0.4472 - 0.4)·0.08
  const float curved = std::sqrt(0.2f);
  EXPECT_NEAR(trn::cellHeight(32, 32, g) / g.heightCells, 0.4f + (curved - 0.4f) * 0.08f, 1e-6f);
  g.island = 1.0f;  // the centre keeps the value, a corner goes to 0
  EXPECT_NEAR(trn::cellHeight(32, 32, g) / g.heightCells, 0.4f + (curved - 0.4f) * 0.08f, 1e-6f);
  EXPECT_EQ(trn::cellHeight(0, 64, g), 0.0f);
}

TEST(CellHeight, BitExactForEveryLandformAndShapingStep) {
  // Settings of a default terrain (size 1000, height 250) with the listed changes; expected bit
  // patterns of four cells, from a separate single-precision evaluation of the record
  // builder, noise, landform and shaping formulas (each operation rounded to float in the
  // order written, library powf/tanf/sinf/cosf). Cells outside the grid are skipped.
  struct Noise {
    int seed;
    float featureSize, ridge, warp;
    int octaves;
    float offsetX, offsetY;
  };
  struct Shape {  // defaults: no shaping
    int terraces = 0;
    float sharp = 0.5f, unevenness = 0, tilt = 0, dir = 0, plateau = 0, island = 0, curve = 1;
  };
  struct Case {
    int type, n;
    Noise noise;
    Shape shape;
    uint32_t want[4];
    uint64_t gridDigest;  // FNV-1a 64 over the bytes of every cell, index x + y·n
  };
  const int cells[4][2] = {{5, 9}, {20, 41}, {31, 31}, {47, 2}};
  // clang-format off
  const Case cases[] = {
      {0, 64, {1, 600, 0.5f, 0.35f, 10, 0, 0}, {},
       {0x40e8f056, 0x40c337d7, 0x40d18cdf, 0x40eedc89}, 0x2bbdc2ed1962e249ull},
      {1, 64, {7, 300, 0.5f, 0.35f, 10, 0, 0}, {},
       {0x409eb845, 0x41188b7f, 0x41135074, 0x40bca17a}, 0xe0f24364ffaf60adull},
      {2, 64, {3, 200, 0.5f, 0.35f, 10, 1.5f, -2}, {},
       {0x40fc990a, 0x4114cc62, 0x40acfb58, 0x40b9f1e1}, 0x5877930127de0530ull},
      {3, 64, {5, 400, 0.5f, 1.2f, 12, 0, 0}, {},
       {0x40858275, 0x4111c407, 0x41717e30, 0x4171f8e0}, 0xd523b1ae37b0c177ull},
      {4, 65, {9, 500, 0.2f, 0.35f, 10, 0, 0}, {},
       {0x3f4335f0, 0x40b28246, 0x411eb93a, 0x3f663273}, 0x2023494583eb64f2ull},
      {5, 64, {11, 150, 0.5f, 0.35f, 14, 0, 0}, {},
       {0x406145e9, 0x405c0f75, 0x40612bdb, 0x4048cb02}, 0xab78e360dc557223ull},
      {0, 64, {1, 600, 0.5f, 0.35f, 10, 0, 0}, {5, 0.7f, 0.4f, 12, 33, 0, 0, 1.3f},
       {0x40d92a96, 0x40775eaa, 0x40c38839, 0x40d86f89}, 0xdbb8f8b17d8fa2bdull},
      {3, 48, {2, 250, 0.7f, 2.0f, 8, 3, 4}, {3, 1.0f, 1.0f, 45, -120, 0.3f, 0.6f, 0.7f},
       {0x3f30d239, 0x404bc4b6, 0x40c14b54, 0x00000000}, 0x642944898fb6055full},
      {4, 33, {0, 700, 0.5f, 0.35f, 10, 0, 0}, {2, 0.0f, 0.0f, 0, 0, 0.2f, 1.0f, 2.0f},
       {0x3c8197a4, 0, 0x00000000, 0}, 0x59952eb9552b3affull},
      {7, 40, {99999, 100, 1.0f, 0.0f, 14, -100, 100}, {1, 0.3f, 0.5f, 60, 359, 0.95f, 0.1f, 5.0f},
       {0x3f1af9cf, 0, 0x3efcc493, 0}, 0x4eeef873c3a4b723ull},
  };
  // clang-format on
  for (const Case& c : cases) {
    SolveSettings s;
    s.type = c.type;
    s.seed = c.noise.seed;
    s.featureSize = c.noise.featureSize;
    s.ridge = c.noise.ridge;
    s.warp = c.noise.warp;
    s.octaves = c.noise.octaves;
    s.offsetX = c.noise.offsetX;
    s.offsetY = c.noise.offsetY;
    s.terraces = c.shape.terraces;
    s.terraceSharp = c.shape.sharp;
    s.terraceNoise = c.shape.unevenness;
    s.terraceTilt = c.shape.tilt;
    s.terraceDir = c.shape.dir;
    s.plateau = c.shape.plateau;
    s.island = c.shape.island;
    s.heightCurve = c.shape.curve;
    const trn::GenC g = makeGenC(s, c.n);
    for (int k = 0; k < 4; ++k) {
      const int x = cells[k][0], y = cells[k][1];
      if (x >= c.n || y >= c.n) continue;
      EXPECT_EQ(std::bit_cast<uint32_t>(trn::cellHeight(x, y, g)), c.want[k])
          << "type " << c.type << " n " << c.n << " at " << x << "," << y;
    }
    // Every cell: a one-ulp slip anywhere in the grid changes the digest.
    uint64_t h = 0xcbf29ce484222325ull;
    for (int y = 0; y < c.n; ++y)
      for (int x = 0; x < c.n; ++x) {
        const uint32_t b = std::bit_cast<uint32_t>(trn::cellHeight(x, y, g));
        for (int k = 0; k < 4; ++k) h = (h ^ ((b >> (8 * k)) & 0xffu)) * 0x100000001b3ull;
      }
    EXPECT_EQ(h, c.gridDigest) << "type " << c.type << " n " << c.n;
  }
  // The sculpt offset on top of the default alpine terrain: a 3 x 3 grid in scene units.
  const float sculpt[9] = {0.5f, -1.25f, 2.0f, 3.75f, 0.0f, -0.5f, 1.0f, 2.5f, -3.0f};
  SolveSettings s;
  s.sculptGrid = sculpt;
  s.sculptRes = 3;
  const trn::GenC g = makeGenC(s, 64);
  const uint32_t sculpted[4] = {0x40eb1372, 0x40c65532, 0x40d1a117, 0x40ef7d41};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(std::bit_cast<uint32_t>(trn::cellHeight(cells[k][0], cells[k][1], g)), sculpted[k])
        << cells[k][0] << "," << cells[k][1];
}

TEST(CellHeight, ValuesStayWithinTheClampedRange) {
  SolveSettings s;
  for (int type = 0; type <= 5; ++type) {
    s.type = type;
    const trn::GenC g = makeGenC(s, 48);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const float h = trn::cellHeight(x, y, g);
        ASSERT_TRUE(std::isfinite(h));
        EXPECT_GE(h, 0.0f);
        EXPECT_LE(h, 1.5f * g.heightCells);
      }
  }
}

TEST(CellHeight, SculptGridIsStretchedOverTheTerrain) {
  // A 3 x 3 sculpt grid rising 0, 1, 2 scene units along x: cell x of an n-grid gets
  // 2·x/(n-1) scene units, divided by the cell size.
  const std::vector<float> sculpt = {0, 1, 2, 0, 1, 2, 0, 1, 2};
  trn::GenC g = flatRecord();
  g.invCell = 0.25f;
  g.baseGrid = sculpt.data();
  g.baseRes = 3;
  for (int x = 0; x < g.n; x += 7)
    EXPECT_NEAR(trn::cellHeight(x, 20, g), 25.0f + 2.0f * x / 64.0f * 0.25f, 1e-5f) << x;
}

TEST(CellHeight, SameShapeAtEveryResolution) {
  // Cell 2x of a grid of 2n - 1 is at the same place as cell x of the n grid; with only
  // coarse octaves (no fade difference) the normalised heights agree.
  SolveSettings s;
  s.octaves = 3;
  s.featureSize = 800.0f;  // octave 2 of the 33-grid still spans more than four cells
  for (int type = 0; type <= 5; ++type) {
    s.type = type;
    const trn::GenC a = makeGenC(s, 33);
    const trn::GenC b = makeGenC(s, 65);
    for (int y = 0; y < 33; y += 4)
      for (int x = 0; x < 33; x += 4)
        EXPECT_NEAR(trn::cellHeight(x, y, a) / a.heightCells,
                    trn::cellHeight(2 * x, 2 * y, b) / b.heightCells, 2e-5f)
            << "type " << type << " at " << x << "," << y;
  }
}

TEST(Generation, PassWritesCellHeightForEveryCell) {
  SolveSettings s;
  s.terraces = 5;
  s.island = 0.3f;
  for (int n : {1, 2, 17, 40}) {
    const trn::GenC g = makeGenC(s, n);
    const trn::EroC e = makeEroC(s, g);
    std::vector<float> height(static_cast<size_t>(n) * n, -123.0f);
    trn::Grid grid{};
    grid.n = n;
    grid.height = height.data();
    runGeneration(grid, g, e);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        ASSERT_EQ(height[x + y * n], trn::cellHeight(x, y, g)) << n << ": " << x << "," << y;
  }
}

TEST(SampleBilinear, InterpolatesAndClampsToTheGrid) {
  // A 2 x 2 grid for the interior, a 3 x 3 one (values 0..8 in index order) for the clamps.
  const float g2[] = {0, 10, 100, 110};
  EXPECT_FLOAT_EQ(trn::sampleBilinear(g2, 2, 0.5f, 0.5f), 55.0f);
  EXPECT_FLOAT_EQ(trn::sampleBilinear(g2, 2, 1.0f, 0.0f), 10.0f);
  EXPECT_FLOAT_EQ(trn::sampleBilinear(g2, 2, 0.25f, 1.0f), 102.5f);
  const float g3[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    float fx, fy, want;
  };
  const Case cases[] = {{0, 0, 0}, {2, 2, 8},       {-5, -5, 0},     {9, 1, 5},
                        {1, 9, 7}, {1.5f, 0.5f, 3}, {2, 1.5f, 6.5f}, {NAN, 0, 0}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(trn::sampleBilinear(g3, 3, c.fx, c.fy), c.want) << c.fx << "," << c.fy;
  const float one[] = {4.5f};
  EXPECT_EQ(trn::sampleBilinear(one, 1, 0.7f, 3.0f), 4.5f);
}

}  // namespace
