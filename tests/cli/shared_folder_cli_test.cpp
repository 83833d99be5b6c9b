// An export folder others can write into: links planted at the set's names (an image, the
// manifest) are replaced, never written through; a folder another export holds is refused at
// once with one line; a re-export that fails part-way leaves no manifest describing files it
// changed (the old one goes first, the new one comes last).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <csignal>
#include <string>

#include "tests/cli/cli_run.h"

namespace fs = std::filesystem;

namespace {

using cli::readText;
using cli::RunResult;

class SharedFolderCli : public cli::TempFolderTest {
 protected:
  RunResult exportInto(const fs::path& dir, const std::string& more = "") {
    return cli::runGeolume(
        "--threads 2 " + cli::kQuickExport + kFewFiles + more + " export '" + dir.string() + "'",
        root_);
  }
  // Colour, roughness, the layer and terrain masks: no height field.
  const std::string kFewFiles =
      "--set terrain.exportNormal=off --set terrain.exportAO=off --set terrain.exportHeight=off ";
};

TEST_F(SharedFolderCli, PlantedLinksAreReplacedNotWrittenThrough) {
  const fs::path dir = root_ / "out", outside = root_ / "outside";
  fs::create_directories(dir);
  fs::create_directories(outside);
  const char* planted[] = {"Terrain_color.png", "Terrain_manifest.json", "Terrain_slope.png"};
  for (const char* name : planted) {
    std::ofstream(outside / name) << "not yours";
    fs::create_symlink(fs::path("../outside") / name, dir / name);
  }
  fs::create_symlink("../outside/never.png", dir / "Terrain_roughness.png");  // dangling
  const RunResult r = exportInto(dir);
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* name : planted) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readText(outside / name), "not yours");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / name)));
  }
  EXPECT_FALSE(fs::exists(outside / "never.png"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "Terrain_roughness.png")));
  // The files read back as what they are named (PIL, not our reader).
  const auto [code, text] = cli::pythonIn(
      root_,
      "from PIL import Image\nimport json\n"
      "print(Image.open('out/Terrain_color.png').size, Image.open('out/Terrain_slope.png').mode)\n"
      "print(len(json.load(open('out/Terrain_manifest.json'))['files']))\n");
  EXPECT_EQ(code, 0) << text;
  EXPECT_EQ(text.substr(0, text.find('\n')), "(1024, 1024) L") << text;
}

TEST_F(SharedFolderCli, ASecondExportIntoAHeldFolderIsRefusedAtOnce) {
  const fs::path dir = root_ / "busy";
  {
    // Another process holds the folder while the first export is at its colour step.
    cli::RunningGeolume first(
        "--threads 2 " + cli::kQuickExport + kFewFiles + "export '" + dir.string() + "'", root_,
        {.env = "GEOLUME_TEST_HOLD=colour"});
    ASSERT_TRUE(first.waitForErr("holding at colour")) << first.err();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);  // the first export holds it
    ::close(fd);
    const RunResult second = exportInto(dir, "--set terrain.seed=99 ");
    EXPECT_EQ(second.code, 1) << second.err;
    EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
    EXPECT_NE(second.err.find("another export is writing into"), std::string::npos) << second.err;
    ASSERT_EQ(::kill(first.pid(), SIGTERM), 0);
    EXPECT_EQ(first.wait().code, 1);
  }
  // Once the holder is gone the folder takes an export again.
  EXPECT_EQ(exportInto(dir).code, 0);
}

TEST_F(SharedFolderCli, AFailedReExportLeavesNoManifest) {
  const fs::path dir = root_ / "again";
  ASSERT_EQ(exportInto(dir).code, 0);
  ASSERT_TRUE(fs::exists(dir / "Terrain_manifest.json"));
  // A file that cannot be replaced half-way through the set (as a full disk would fail it).
  fs::remove(dir / "Terrain_slope.png");
  fs::create_directory(dir / "Terrain_slope.png");
  const RunResult r = exportInto(dir, "--set terrain.seed=99 ");
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.out.find("could not write"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "Terrain_manifest.json")));
}

}  // namespace
