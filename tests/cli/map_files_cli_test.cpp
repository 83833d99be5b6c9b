// Bitmap maps through the command line: a scene that names its maps relative to its own folder
// renders them when it is opened from anywhere (a missing one is one warning, and the command
// goes on as a host does), and the terrain's displacement map moves the render surface along its
// normal by (mono - 0.5) x dispAmount, and goes away with an empty value. Pictures are written
// with PIL; the render meshes are read with assimp.
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"

namespace {

using cli::RunResult;
using nlohmann::json;

const std::string kQuick =
    " --set terrain.resolution=32 --set terrain.erosionIters=2 --set terrain.droplets=1"
    " --set terrain.thermalIters=0 --set terrain.useGPU=off ";

class MapFilesCli : public cli::TempFolderTest {
 protected:
  RunResult geolume(const std::string& args, const cli::fs::path& cwd) {
    return cli::runGeolume(args, root_, {.env = "OMP_NUM_THREADS=2", .cwd = cwd});
  }
  // Writes a size x size PNG of one colour (PIL colour text, e.g. "(255, 0, 0)" or "128").
  void picture(const cli::fs::path& file, const char* mode, const std::string& colour) {
    const auto [code, out] = cli::shellIn(
        root_, "/usr/bin/python3 -c \"from PIL import Image; Image.new('" + std::string(mode) +
                   "', (8, 8), " + colour + ").save('" + file.string() + "')\"");
    ASSERT_EQ(code, 0) << out;
  }
  // The z of every vertex of a mesh file as assimp imports it.
  std::vector<double> heights(const cli::fs::path& mesh) {
    const cli::fs::path out = root_ / (mesh.filename().string() + ".json");
    const auto [code, log] = cli::shellIn(
        root_, "assimp export '" + mesh.string() + "' '" + out.string() + "' -fassjson");
    EXPECT_EQ(code, 0) << log;
    const json scene = json::parse(cli::readText(out));
    const json& v = scene["meshes"][0]["vertices"];
    std::vector<double> z;
    for (size_t i = 2; i < v.size(); i += 3) z.push_back(v[i].get<double>());
    return z;
  }
};

TEST_F(MapFilesCli, SceneMapsAreFoundBesideTheSceneAndAMissingOneIsOneWarning) {
  const cli::fs::path art = root_ / "art", elsewhere = root_ / "elsewhere";
  cli::fs::create_directories(art);
  cli::fs::create_directories(elsewhere);
  picture(art / "grass.png", "RGB", "(255, 0, 0)");
  const std::string grassOnly = "--set material.grassMap=grass.png --set material.grassTile=1000";
  ASSERT_EQ(geolume(kQuick + grassOnly + " --save s.scene material", art).code, 0);
  const RunResult there = geolume("--scene s.scene shade 0.5 0.5", art);
  const RunResult away = geolume("--scene ../art/s.scene shade 0.5 0.5", elsewhere);
  ASSERT_EQ(away.code, 0) << away.err;
  EXPECT_EQ(away.err, "");
  EXPECT_EQ(away.out, there.out);
  EXPECT_GT(json::parse(away.out)["r"].get<double>(), 0.3);  // the red picture, not black

  cli::fs::rename(art / "grass.png", art / "moved.png");
  const RunResult missing = geolume("--scene ../art/s.scene shade 0.5 0.5", elsewhere);
  EXPECT_EQ(missing.code, 0);
  EXPECT_EQ(missing.err,
            "geolume: warning: scene '../art/s.scene': map file 'grass.png' is neither beside the "
            "scene nor in the working folder; it shows black\n");
  EXPECT_LT(json::parse(missing.out)["r"].get<double>(), 0.05);
}

TEST_F(MapFilesCli, DisplacementMapMovesTheRenderSurfaceAndAnEmptyValueTakesItOut) {
  picture(root_ / "white.png", "L", "255");
  picture(root_ / "grey.png", "L", "128");
  const std::string render = kQuick +
                             "--set terrain.renderDetail=on --set terrain.renderCell=20 "
                             "--set terrain.dispAmount=10 ";
  struct Case {
    std::string sets, file;
  };
  const std::vector<Case> cases = {
      {"--set terrain.dispMap=grey.png", "grey.ply"},
      {"--set terrain.dispMap=white.png", "white.ply"},
      {"--set terrain.dispMap=white.png --set terrain.dispMap=", "cleared.ply"},
      {"", "none.ply"},
  };
  for (const Case& c : cases) {
    const RunResult r = geolume(render + c.sets + " mesh --render --up z --out " + c.file, root_);
    ASSERT_EQ(r.code, 0) << c.sets << ": " << r.err;
  }
  EXPECT_EQ(cli::readText(root_ / "cleared.ply"), cli::readText(root_ / "none.ply"));
  const std::vector<double> grey = heights(root_ / "grey.ply"),
                            white = heights(root_ / "white.ply");
  ASSERT_EQ(grey.size(), white.size());
  ASSERT_GT(grey.size(), 51u * 51u);
  // White lifts by (1 - 128/255) x 10 along the normal: about 4.98 on gentle slopes, never more.
  double sum = 0, most = 0;
  for (size_t i = 0; i < grey.size(); ++i) {
    sum += white[i] - grey[i];
    most = std::max(most, white[i] - grey[i]);
  }
  EXPECT_GT(sum / double(grey.size()), 4.0);
  EXPECT_LE(most, 4.99);
}

}  // namespace
