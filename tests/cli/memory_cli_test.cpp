// Commands whose memory runs out part-way (under a virtual memory limit): each fails with exit 1
// and one line on stderr naming what could not be allocated, prints nothing on stdout and leaves
// no file under the name it was to write (never an empty mesh or image passed off as done).
// Not under the address sanitizer, whose shadow memory alone is far beyond the limit.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_run.h"

namespace fs = std::filesystem;

namespace {

using cli::readText;

class MemoryCli : public cli::TempFolderTest {
 protected:
  // Runs geolume on two threads (their stacks are part of the limit) under ulimit -v limitKb.
  cli::RunResult limited(int limitKb, const std::string& args) {
    const fs::path out = root_ / ".out", err = root_ / ".err";
    const std::string cmd = "ulimit -v " + std::to_string(limitKb) + " && '" + cli::kGeolume +
                            "' --threads 2 --quiet " + args + " >'" + out.string() + "' 2>'" +
                            err.string() + "'";
    const auto [code, text] = cli::shellIn(root_, cmd);
    cli::RunResult r{code, readText(out), readText(err) + text};
    fs::remove(out);
    fs::remove(err);
    return r;
  }
};

TEST_F(MemoryCli, AllocationFailuresAreNamedAndLeaveNoFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit a virtual memory limit";
#endif
  // 400 MB: a small terrain's status fits (it runs under 150 MB), these do not, and they fail
  // early (within a few CPU-seconds in all).
  constexpr int kLimitKb = 400000;
  const std::string small = "--set terrain.resolution=64 --set terrain.droplets=0 ";
  const struct {
    std::string args;
    const char* file;  // the file the command was to write, or null
  } cases[] = {
      {"--set terrain.resolution=2048 --set terrain.erosionIters=1 --set terrain.droplets=0 "
       "status",
       nullptr},
      {small + "--set terrain.renderDetail=on --set terrain.renderCell=0.3 mesh --render --out " +
           (root_ / "render.obj").string(),
       "render.obj"},
      {small + "--set scatter.autoDensity=20 scatter --out " + (root_ / "rocks.glb").string(),
       "rocks.glb"},
      {small + "bake 16384 " + (root_ / "bake.png").string(), "bake.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const cli::RunResult r = limited(kLimitKb, c.args);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err.rfind("geolume: error: out of memory: could not allocate ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    if (c.file) EXPECT_FALSE(fs::exists(root_ / c.file));
    EXPECT_EQ(cli::sortedNames(root_), std::vector<std::string>{});
  }
  // The limit itself leaves room for a small terrain.
  // --quiet hides the status line; the JSON form (which holds it) prints all the same.
  const cli::RunResult fits = limited(kLimitKb, small + "status --json");
  EXPECT_EQ(fits.code, 0) << fits.err;
  EXPECT_NE(fits.out.find("64 x 64 viewport grid"), std::string::npos) << fits.out;
}

}  // namespace
