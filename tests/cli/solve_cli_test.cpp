// End-to-end runs of `geolume solve --dump`: the dump files and result.json, --set handling
// (defaults, clamps, later sets winning, strict values) and the exit code and single error line
// for bad input, with nothing left half-written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "solver/generation.h"
#include "solver/kernel_records.h"
#include "solver/solve_key.h"
#include "tests/cli/cli_run.h"

namespace fs = std::filesystem;

namespace {

using cli::readFloats;
using cli::readSummary;
using cli::readText;
using cli::RunResult;

// Settings that keep a solve to generation only (no erosion stage changes the heights).
const std::string kNoErosion =
    " --set terrain.erosionIters=0 --set terrain.thermalIters=0 --set terrain.droplets=0"
    " --set terrain.smoothIters=0 --set terrain.useGPU=false";

// Fixture for the solve runs. Dumps go under root_, so a listing of that folder shows what a run
// created or left behind.
class SolveCli : public cli::TempFolderTest {
 protected:
  // Runs geolume with args, from the folder cwd when given.
  RunResult geolume(const std::string& args, const fs::path& cwd = {}) {
    // No thread count is added here, unlike in the scatter tests, because some tests pass
    // --threads themselves and read it back from result.json.
    return cli::runGeolume(args, root_, {.cwd = cwd});
  }

  // Everything in root_ (to check nothing was left behind).
  std::vector<std::string> leftovers() { return cli::sortedNames(root_); }
};

TEST_F(SolveCli, DumpHoldsFiveFieldsAndTheSummary) {
  // Neither folder exists yet, so the run has to create the parent as well.
  const fs::path dir = root_ / "nested" / "dump";
  const RunResult r = geolume("--threads 3 solve --dump " + dir.string() +
                              " --set terrain.resolution=40 --set terrain.erosionIters=5"
                              " --set terrain.droplets=1 --set terrain.useGPU=false");
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* f : cli::kDumpFields) {
    ASSERT_TRUE(fs::exists(dir / f)) << f;
    // One 4-byte float per cell and no header: 40 x 40 x 4 = 6400 bytes.
    EXPECT_EQ(fs::file_size(dir / f), 40u * 40u * 4u) << f;
    for (float v : readFloats(dir / f)) ASSERT_TRUE(std::isfinite(v)) << f;
  }
  const nlohmann::json j = readSummary(dir);
  EXPECT_EQ(j["resolution"], 40);
  EXPECT_EQ(j["device"], "CPU");
  EXPECT_EQ(j["onGpu"], 0);
  EXPECT_TRUE(j["solveMs"].is_number());
  EXPECT_GE(j["solveMs"].get<double>(), 0.0);
  // The key is a string of exactly 16 hex digits. As a JSON number, a 64-bit value could lose its
  // low digits in readers that use doubles.
  EXPECT_TRUE(std::regex_match(j["solveKey"].get<std::string>(), std::regex("0x[0-9a-f]{16}")));
  EXPECT_EQ(j["size"], 1000.0);
  EXPECT_EQ(j["threads"], 3);
  // Nothing but the dump folder was created.
  EXPECT_EQ(leftovers(), std::vector<std::string>{"nested"});
  EXPECT_EQ(fs::directory_iterator(root_ / "nested")->path().filename(), "dump");
}

// Checks the dumped heights against the generator itself, called in this process. This works only
// because kNoErosion stops the later stages from changing them.
TEST_F(SolveCli, HeightsAreTheGeneratedTerrainOfTheSettings) {
  const fs::path dir = root_ / "d";
  const RunResult r =
      geolume("solve --dump " + dir.string() + kNoErosion +
              " --set terrain.resolution=48 --set terrain.type=4 --set terrain.seed=7"
              " --set terrain.terraces=3 --set terrain.island=0.25");
  ASSERT_EQ(r.code, 0) << r.err;
  SolveSettings s;
  // These must repeat the --set values above one for one. Fields not named keep the defaults of
  // SolveSettings, which the program has to share.
  s.resolution = 48, s.type = 4, s.seed = 7, s.terraces = 3, s.island = 0.25f;
  const trn::GenC g = makeGenC(s, 48);
  const std::vector<float> h = readFloats(dir / "height.f32");
  ASSERT_EQ(h.size(), 48u * 48u);
  // The file is row by row, with x running fastest: cell (x, y) is at x + y * 48.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      ASSERT_FLOAT_EQ(h[x + y * 48], trn::cellHeight(x, y, g)) << x << "," << y;
}

TEST_F(SolveCli, SolveKeyIsThatOfTheSettingsWithoutUseGpu) {
  SolveSettings s;
  // The same values as the command line below, including the four zeros that kNoErosion sets.
  // useGPU is left out on purpose, as it must not change the key.
  s.resolution = 20, s.height = 80.0f, s.erosionIters = 0, s.thermalIters = 0;
  s.droplets = 0, s.smoothIters = 0;
  const std::string want = cli::hexKey(solveKey(s));
  // All three spellings of off have to be accepted and give one key. Values such as "yes" and "2"
  // are refused, see BadInputIsOneLineAndExitTwoWithNothingWritten.
  for (const char* gpu : {"false", "off", "0"}) {
    const fs::path dir = root_ / (std::string("k") + gpu);
    const RunResult r = geolume("solve --dump " + dir.string() + kNoErosion +
                                " --set terrain.resolution=20 --set terrain.height=80 "
                                "--set terrain.useGPU=" +
                                gpu);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readSummary(dir)["solveKey"], want) << gpu;
  }
}

// The command line refuses values outside a parameter's range (the terrain's own read clamps
// are tested on the object); the ends of the ranges solve as given.
TEST_F(SolveCli, ResolutionAndSizeAtTheEndsOfTheirRanges) {
  // In the last entry the resolution of 17 is valid, so the size alone has to cause the refusal.
  for (const char* sets : {"--set terrain.resolution=5", "--set terrain.size=0",
                           "--set terrain.resolution=17 --set terrain.size=-3.5"}) {
    const RunResult r = geolume("--quiet solve --dump " + (root_ / "r").string() + " " + sets);
    EXPECT_EQ(r.code, 2) << sets;
    EXPECT_FALSE(fs::exists(root_ / "r")) << sets;
  }
  struct Case {
    const char* sets;
    int resolution;
    double size;
  };
  // 16 and 1 are the low ends that still solve, where 5 and 0 above are refused. The case without
  // a size shows its default of 1000.
  const Case cases[] = {{"--set terrain.resolution=16", 16, 1000.0},
                        {"--set terrain.resolution=16 --set terrain.size=1", 16, 1.0},
                        {"--set terrain.resolution=17 --set terrain.size=2.5", 17, 2.5}};
  for (const Case& c : cases) {
    const fs::path dir = root_ / "c";
    const RunResult r = geolume("--quiet solve --dump " + dir.string() + kNoErosion + " " + c.sets);
    ASSERT_EQ(r.code, 0) << c.sets << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << "--quiet printed: " << r.out;
    const nlohmann::json j = readSummary(dir);
    EXPECT_EQ(j["resolution"], c.resolution) << c.sets;
    EXPECT_EQ(j["size"], c.size) << c.sets;
    EXPECT_EQ(fs::file_size(dir / "height.f32"), 4u * c.resolution * c.resolution);
    // The cases share one folder name, so it is removed each time; otherwise a run that wrote
    // nothing could pass on the files of the one before.
    fs::remove_all(dir);
  }
}

TEST_F(SolveCli, LargestResolutionSolvesItsWholeGrid) {
  const fs::path dir = root_ / "big";
  // One octave and no erosion keep this grid of about 4.2 million cells quick to solve.
  const RunResult r = geolume("--quiet solve --dump " + dir.string() + kNoErosion +
                              " --set terrain.resolution=2048 --set terrain.octaves=1");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(readSummary(dir)["resolution"], 2048);
  EXPECT_EQ(fs::file_size(dir / "height.f32"), 2048u * 2048u * 4u);
}

TEST_F(SolveCli, LaterSetOfTheSameKeyWinsAndThreadsDoNotChangeTheResult) {
  const fs::path a = root_ / "a", b = root_ / "b";
  // Seed 5 is overridden by the later 9. Run b sets only 9, so equal heights show that the last
  // value won and, with 1 thread against 4, that the thread count has no effect.
  ASSERT_EQ(geolume("--threads 1 solve --dump " + a.string() + kNoErosion +
                    " --set terrain.resolution=33 --set terrain.seed=5 --set terrain.seed=9")
                .code,
            0);
  // Global options may also follow the command.
  ASSERT_EQ(geolume("solve --dump " + b.string() + kNoErosion +
                    " --set terrain.resolution=33 --set terrain.seed=9 --threads 4")
                .code,
            0);
  EXPECT_EQ(readText(a / "height.f32"), readText(b / "height.f32"));
  EXPECT_EQ(readSummary(a)["solveKey"], readSummary(b)["solveKey"]);
  EXPECT_EQ(readSummary(a)["threads"], 1);
  EXPECT_EQ(readSummary(b)["threads"], 4);
}

TEST_F(SolveCli, ExistingDumpFolderIsReplacedAndOtherFilesKept) {
  const fs::path dir = root_ / "d";
  ASSERT_EQ(
      geolume("solve --dump " + dir.string() + kNoErosion + " --set terrain.resolution=16").code,
      0);
  // A file that is not part of a dump, put there between the two runs: replacing the dump must not
  // clear the whole folder.
  std::ofstream(dir / "notes.txt") << "mine";
  ASSERT_EQ(
      geolume("solve --dump " + dir.string() + kNoErosion + " --set terrain.resolution=24").code,
      0);
  EXPECT_EQ(readSummary(dir)["resolution"], 24);
  // The size tells new from old: 24 x 24 x 4 = 2304 bytes, where the first run left 1024. Every
  // field must have been replaced, not only the height.
  for (const char* f : cli::kDumpFields) EXPECT_EQ(fs::file_size(dir / f), 24u * 24u * 4u) << f;
  EXPECT_EQ(readText(dir / "notes.txt"), "mine");
  size_t entries = 0;
  // Anything but a regular file counts 100, so a leftover folder cannot make up for a missing
  // file: seven files and one folder give 107, not 7.
  for (const auto& e : fs::directory_iterator(dir)) entries += e.is_regular_file() ? 1 : 100;
  EXPECT_EQ(entries, 7u);  // five fields, result.json, notes.txt; no temp folder
}

TEST_F(SolveCli, RelativeFolderNamesResolveFromTheWorkingFolder) {
  const fs::path cwd = root_ / "work";
  fs::create_directories(cwd / "sub");
  // The target is the working folder itself, which already exists and holds sub.
  ASSERT_EQ(geolume("solve --dump ." + kNoErosion + " --set terrain.resolution=16", cwd).code, 0);
  EXPECT_EQ(readSummary(cwd)["resolution"], 16);
  // The name goes through sub and back and ends in a slash, and must land in work/out. Resolution
  // 18 tells this dump from the one of 16 above.
  ASSERT_EQ(
      geolume("solve --dump sub/../out/" + kNoErosion + " --set terrain.resolution=18", cwd).code,
      0);
  EXPECT_EQ(readSummary(cwd / "out")["resolution"], 18);
}

TEST_F(SolveCli, BadInputIsOneLineAndExitTwoWithNothingWritten) {
  const fs::path dir = root_ / "out";
  // Each entry has one fault: an unknown name or section, a missing "=" or prefix, an empty or
  // half-read number, one too large for a 32-bit int, a non-finite value, or a switch that is
  // neither on nor off. The entry with a space is quoted so that the shell passes the space on.
  const char* const bad[] = {
      "--set terrain.noSuchParameter=1",
      "--set terrain.seed=1.5",
      "--set terrain.seed=12abc",
      "--set terrain.seed=",
      "--set terrain.octaves=99999999999",
      "--set terrain.height=abc",
      "--set terrain.height=1e",
      "--set 'terrain.height= 5'",
      "--set terrain.height=nan",
      "--set terrain.height=inf",
      "--set terrain.useGPU=yes",
      "--set terrain.useGPU=2",
      "--set terrain.riverNode=x",
      "--set terrain.seed",
      "--set seed=3",
      "--set other.seed=3",
      "--set material.noSuchParameter=1",
      "--threads 0",
      "--no-such-option",
  };
  for (const char* args : bad) {
    // The bad argument follows valid ones, so a run that acted on its options before reading them
    // all would leave a folder behind.
    const RunResult r =
        geolume("solve --dump " + dir.string() + " --set terrain.resolution=16 " + args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    EXPECT_FALSE(fs::exists(dir)) << args;
  }
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(SolveCli, UnwritableDumpFolderIsExitTwoAndLeavesNothing) {
  std::ofstream(root_ / "file") << "x";
  const fs::path ro = root_ / "readonly";
  fs::create_directory(ro);
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
  const bool rootUser = ::geteuid() == 0;  // root writes anywhere; skip that case then
  // A plain file, a path below a plain file, and a place in /proc where not even root can create
  // folders.
  std::vector<fs::path> targets = {root_ / "file", root_ / "file" / "sub",
                                   "/proc/geolume-no-such/x"};
  if (!rootUser) targets.push_back(ro / "dump");
  for (const fs::path& t : targets) {
    const RunResult r =
        geolume("solve --dump " + t.string() + kNoErosion + " --set terrain.resolution=16");
    EXPECT_EQ(r.code, 2) << t;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << t << ": " << r.err;
  }
  EXPECT_EQ(readText(root_ / "file"), "x");
  // Removing anything inside a folder needs write permission on it, so this is given back before
  // the checks, in case a run did leave something there.
  fs::permissions(ro, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(ro));
  EXPECT_EQ(leftovers(), (std::vector<std::string>{"file", "readonly"}));
}

// A command that lacks its required option, no command at all and an unknown command all count as
// bad input, while asking for help is a success.
TEST_F(SolveCli, MissingDumpOrCommandIsBadInput) {
  EXPECT_EQ(geolume("solve").code, 2);
  EXPECT_EQ(geolume("").code, 2);
  EXPECT_EQ(geolume("no-such-command").code, 2);
  EXPECT_EQ(geolume("--help").code, 0);
}

}  // namespace
