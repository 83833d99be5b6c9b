// End to end: the material commands of geolume. masks and shade print JSON that agree with each
// other, the material is made once and saved with the scene, map parameters take PNG files, bad
// files are one error line, and the preview picture (read back with Python's PIL) holds the
// shaded colours sRGB-encoded with row 0 at the terrain's maximum Y, hillshaded by default as
// numpy recomputes it from the dumped heights.
#include <nlohmann/json.hpp>

#include "tests/cli/cli_run.h"

namespace {

using cli::runGeolume;
using nlohmann::json;

// A quick terrain for every run.
const std::string kQuick =
    "--set terrain.resolution=96 --set terrain.erosionIters=20 "
    "--set terrain.droplets=20 --set terrain.useGPU=off ";
// Colour that does not depend on the footprint: no close-up colour and no height blend.
const std::string kFlatDetail = "--set material.detailColor=0 --set material.heightBlend=0 ";

class MaterialCli : public cli::TempFolderTest {
 protected:
  json runJson(const std::string& args) {
    const cli::RunResult r = runGeolume(args, root_);
    EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
    return json::parse(r.out);
  }
  // Runs a Python snippet with the system interpreter (which has PIL) and returns its stdout.
  std::string python(const std::string& code) {
    const cli::fs::path script = root_ / "check.py";
    std::ofstream(script) << code;
    const cli::fs::path out = root_ / "py.out";
    const int status = std::system(
        ("/usr/bin/python3 '" + script.string() + "' > '" + out.string() + "' 2>&1").c_str());
    const std::string text = cli::readText(out);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
};

float srgb(float x) {
  x = std::min(std::max(x, 0.0f), 1.0f);
  return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

TEST_F(MaterialCli, MasksAndShadeAgree) {
  const json m = runJson(kQuick + "masks 0.4 0.7");
  for (const char* key : {"slopeSin", "slopeDeg", "height", "wetness", "deposition", "river",
                          "flow", "cavity", "ridges", "talus"})
    ASSERT_TRUE(m.contains(key)) << key;
  ASSERT_EQ(m["painted"].size(), 8u);
  EXPECT_NEAR(std::sin(m["slopeDeg"].get<double>() * M_PI / 180.0), m["slopeSin"].get<double>(),
              1e-5);
  // Each mask output of the material is the mask, clamped to 0..1.
  const struct {
    int output;
    const char* key;
    double scale;
  } cases[] = {{6, "slopeDeg", 1.0 / 90.0}, {7, "height", 1.0},  {8, "wetness", 1.0},
               {11, "flow", 1.0},           {12, "cavity", 1.0}, {13, "ridges", 1.0}};
  for (const auto& c : cases) {
    const json s = runJson(kQuick + "shade 0.4 0.7 --output " + std::to_string(c.output));
    const double want = std::min(std::max(m[c.key].get<double>() * c.scale, 0.0), 1.0);
    EXPECT_NEAR(s["r"].get<double>(), want, 1e-6) << c.key;
    EXPECT_EQ(s["r"], s["b"]);
  }
  const json colour = runJson(kQuick + "shade 0.4 0.7");
  EXPECT_NEAR(
      colour["mono"].get<double>(),
      (colour["r"].get<double>() + colour["g"].get<double>() + colour["b"].get<double>()) / 3,
      1e-6);
  // The cap: darkened rock; roughness in 0..1; negative coordinates are accepted.
  const json cap = runJson(kQuick + "shade -1 -1");
  EXPECT_NEAR(cap["r"].get<double>(), 0.34 * 0.55, 1e-6);
  EXPECT_NEAR(cap["b"].get<double>(), 0.28 * 0.45, 1e-6);
  const json rough = runJson(kQuick + "shade 0.4 0.7 --output 100");
  EXPECT_GT(rough["r"].get<double>(), 0.0);
  EXPECT_LE(rough["r"].get<double>(), 1.0);
  EXPECT_EQ(runGeolume(kQuick + "masks -0.25 1.5", root_).code, 0);
}

TEST_F(MaterialCli, MaterialSavedWithTheSceneIsUsedAgain) {
  const std::string scene = (root_ / "t.scene").string();
  const json first =
      runJson(kQuick + "--set material.rockStart=5 --set material.rockEnd=6 --save '" + scene +
              "' shade 0.5 0.5 --output 2");
  EXPECT_GT(first["r"].get<double>(), 0.0);  // steep enough for rock somewhere at 5 degrees
  const json again = runJson("--scene '" + scene + "' shade 0.5 0.5 --output 2");
  EXPECT_EQ(again["r"], first["r"]);
  const json plain = runJson(kQuick + "shade 0.5 0.5 --output 2");
  EXPECT_NE(plain["r"], first["r"]);
}

TEST_F(MaterialCli, MapParametersTakePngFiles) {
  // A grey picture on every layer: colour without detail and darkening is that grey everywhere.
  python("from PIL import Image\nImage.new('RGB', (4, 4), (128, 128, 128)).save('" +
         (root_ / "grey.png").string() + "')\n");
  std::string maps;
  for (const char* p : {"grass", "rock", "sand", "snow", "riverbed"})
    maps += std::string("--set material.") + p + "Map='" + (root_ / "grey.png").string() + "' ";
  const std::string neutral = kFlatDetail +
                              "--set material.wetDarken=0 --set material.cavityDarken=0 "
                              "--set material.edgeLighten=0 ";
  for (const char* uv : {"0.2 0.3", "0.7 0.9"}) {
    const json s = runJson(kQuick + neutral + maps + "shade " + uv);
    EXPECT_NEAR(s["r"].get<double>(), 128.0 / 255.0, 1e-5) << uv;
    EXPECT_NEAR(s["g"].get<double>(), 128.0 / 255.0, 1e-5) << uv;
  }
  // Unreadable and non-PNG files: one clear line, exit 2.
  std::ofstream(root_ / "not.png") << "plain text";
  for (const std::string& bad : {(root_ / "missing.png").string(), (root_ / "not.png").string()}) {
    const cli::RunResult r =
        runGeolume(kQuick + "--set material.grassMap='" + bad + "' shade 0.5 0.5", root_);
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("material.grassMap"), std::string::npos) << r.err;
  }
  const cli::RunResult unknown =
      runGeolume(kQuick + "--set material.noSuch=1 shade 0.5 0.5", root_);
  EXPECT_EQ(unknown.code, 2);
}

TEST_F(MaterialCli, PreviewHoldsTheShadedColoursTopRowAtMaximumY) {
  const int size = 48;
  const std::string png = (root_ / "p.png").string();
  const cli::RunResult r = runGeolume(
      kQuick + kFlatDetail + "preview '" + png + "' --flat --size " + std::to_string(size), root_);
  ASSERT_EQ(r.code, 0) << r.err;
  const json info = json::parse(
      python("import json\nfrom PIL import Image\nim = Image.open('" + png +
             "')\n"
             "px = [list(im.getpixel((j, i))) for (j, i) in [(0, 0), (47, 0), (0, 47), (20, 31)]]\n"
             "print(json.dumps({'size': im.size, 'mode': im.mode, 'px': px}))\n"));
  EXPECT_EQ(info["size"], json::array({size, size}));
  EXPECT_EQ(info["mode"], "RGB");
  const int texels[][2] = {{0, 0}, {47, 0}, {0, 47}, {20, 31}};
  for (int k = 0; k < 4; ++k) {
    const float u = (texels[k][0] + 0.5f) / size, v = 1.0f - (texels[k][1] + 0.5f) / size;
    const json s =
        runJson(kQuick + kFlatDetail + "shade " + std::to_string(u) + " " + std::to_string(v));
    const char* ch[] = {"r", "g", "b"};
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(info["px"][k][c].get<int>(), srgb(s[ch[c]].get<float>()) * 255.0f, 1.01f)
          << "texel " << k << " channel " << c;
  }
}

// The hillshade: with a picture one pixel short of the grid, each pixel's corners are grid points,
// so numpy recomputes every pixel from the dumped heights (cells x size / (N - 1)) and the flat
// picture: light from (-1, 1, sqrt 2) / 2, ambient 0.2, relative to flat ground; within 2 codes.
TEST_F(MaterialCli, PreviewHillshadeIsRecomputedFromTheSolvedHeights) {
  const std::string terrain = kQuick + "--deterministic --set terrain.closeupHeight=0 ";
  ASSERT_EQ(runGeolume(terrain + "preview shaded.png --size 95", root_).code, 0);
  ASSERT_EQ(runGeolume(terrain + "preview flat.png --flat --size 95", root_).code, 0);
  ASSERT_EQ(runGeolume(terrain + "solve --dump dump", root_).code, 0);
  const std::string report = python(R"(
import numpy as np
from PIL import Image
n, N, size = 95, 96, 1000.0
h = np.fromfile('dump/height.f32', dtype='<f4').reshape(N, N).astype(np.float64) * size / (N - 1)
texel = size / n
dx = ((h[:, 1:] - h[:, :-1])[1:, :] + (h[:, 1:] - h[:, :-1])[:-1, :]) / 2 / texel
dy = ((h[1:, :] - h[:-1, :])[:, 1:] + (h[1:, :] - h[:-1, :])[:, :-1]) / 2 / texel
dx, dy = dx[::-1], dy[::-1]  # picture row 0 is the maximum-Y edge
def lit(dx, dy):
    lam = (0.5 * dx - 0.5 * dy + np.sqrt(0.5)) / np.sqrt(dx * dx + dy * dy + 1)
    return 0.2 + 0.8 * np.maximum(lam, 0)
f = lit(dx, dy) / lit(0.0, 0.0)
flat = np.asarray(Image.open('flat.png'), dtype=np.float64) / 255
linear = np.where(flat <= 0.04045, flat / 12.92, ((flat + 0.055) / 1.055) ** 2.4)
x = np.clip(linear * f[:, :, None], 0, 1)
want = np.floor(np.where(x <= 0.0031308, 12.92 * x, 1.055 * x ** (1 / 2.4) - 0.055) * 255 + 0.5)
got = np.asarray(Image.open('shaded.png'), dtype=np.float64)
assert got.shape == want.shape == (n, n, 3), (got.shape, want.shape)
err = np.abs(got - want).max()
assert err <= 2, err
# The relief shows: lit and shadowed slopes both, well apart from the flat picture.
print('lit', bool((f > 1.05).any()), 'shadowed', bool((f < 0.95).any()),
      'differs', bool(np.abs(got - flat * 255).max() > 8))
)");
  EXPECT_EQ(report, "lit True shadowed True differs True\n");
}

TEST_F(MaterialCli, PreviewShowsTheRiverbed) {
  // The river runs through local (0, 100): terrain coordinates (0.5, 0.6).
  const std::string plain = (root_ / "plain.png").string(), river = (root_ / "river.png").string();
  ASSERT_EQ(runGeolume(kQuick + "preview '" + plain + "' --size 64", root_).code, 0);
  ASSERT_EQ(
      runGeolume(kQuick + "--river \"-300,-300;0,100;300,300\" preview '" + river + "' --size 64",
                 root_)
          .code,
      0);
  const json stats = json::parse(
      python("import json\nfrom PIL import Image\n"
             "def box(path):\n"
             "  im = Image.open(path).convert('RGB')\n"
             "  # row 0 is v = 1: v = 0.6 is row 64 * 0.4\n"
             "  pts = [im.getpixel((x, y)) for x in range(30, 34) for y in range(24, 28)]\n"
             "  return [sum(p[c] for p in pts) / len(pts) for c in range(3)]\n"
             "print(json.dumps({'plain': box('" +
             plain + "'), 'river': box('" + river + "')}))\n"));
  const auto& p = stats["plain"];
  const auto& w = stats["river"];
  // Grass there without the river; the grey riverbed with it: darker, and green no longer leads.
  EXPECT_GT(p[1].get<double>(), p[2].get<double>() + 10);
  EXPECT_LT(w[1].get<double>() - w[2].get<double>(), p[1].get<double>() - p[2].get<double>());
  EXPECT_LT(w[0].get<double>() + w[1].get<double>() + w[2].get<double>(),
            p[0].get<double>() + p[1].get<double>() + p[2].get<double>());
}

}  // namespace
