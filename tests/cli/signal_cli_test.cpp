// SIGINT and SIGTERM at each moment of an export (loading, the first step, a later step, the
// manifest being written), once, twice and mixed: the program always exits 1 saying CANCELLED,
// never says OK, leaves no temporary file and no manifest; a first signal during the export's
// steps stops it after the step under way, with the files written so far.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"

namespace fs = std::filesystem;

namespace {

using cli::RunResult;

class SignalCli : public cli::TempFolderTest {};

// Every entry under dir (folders included) whose name marks a write in progress.
std::vector<std::string> temporariesUnder(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().rfind(".geolume-", 0) == 0) found.push_back(e.path());
  return found;
}

TEST_F(SignalCli, EveryKillPointCancelsCleanly) {
  struct Case {
    const char* point;
    std::vector<int> signals;
    bool stepsCancel;  // a first signal there presses the export's cancel (it goes on)
    int filesKept;     // files the cancelled export wrote, when it stops after a step
  };
  const Case cases[] = {
      {"start", {SIGINT}, false, 0},
      {"start", {SIGTERM}, false, 0},
      {"colour", {SIGINT}, true, 1},
      {"colour", {SIGTERM}, true, 1},
      {"colour", {SIGINT, SIGINT}, true, 0},
      {"colour", {SIGTERM, SIGINT}, true, 0},
      {"terrain masks", {SIGTERM}, true, 16},
      {"terrain masks", {SIGINT, SIGINT}, true, 0},
      {"terrain masks", {SIGINT, SIGTERM}, true, 0},
      {"manifest", {SIGINT}, false, 0},
      {"manifest", {SIGTERM}, false, 0},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.point) + " x" + std::to_string(c.signals.size()) +
                              " first " + std::to_string(c.signals[0]);
    SCOPED_TRACE(label);
    const fs::path dir = root_ / ("out" + std::to_string(&c - cases));
    cli::RunningGeolume run("--threads 2 " + cli::kQuickExport +
                                "--set terrain.exportNormal=off "
                                "--set terrain.exportAO=off export '" +
                                dir.string() + "'",
                            root_,
                            {.env = "GEOLUME_TEST_HOLD='" + std::string(c.point) + ":" +
                                    std::to_string(c.signals.size()) + "'"});
    ASSERT_TRUE(run.waitForErr(std::string("holding at ") + c.point)) << run.err();
    ASSERT_TRUE(run.catches(SIGINT) && run.catches(SIGTERM));
    for (size_t i = 0; i < c.signals.size(); ++i) {
      ASSERT_EQ(::kill(run.pid(), c.signals[i]), 0);
      if (i + 1 < c.signals.size()) {
        ASSERT_TRUE(run.waitForErr("cancelling after this step")) << run.err();
      }
    }
    const RunResult r = run.wait();
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE((r.out + r.err).find("CANCELLED"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.find("OK"), std::string::npos) << r.out;
    EXPECT_EQ(temporariesUnder(root_), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir / "Terrain_manifest.json"));
    const bool stoppedAfterStep = c.stepsCancel && c.signals.size() == 1;
    if (stoppedAfterStep) {
      EXPECT_EQ(r.out.rfind("CANCELLED after " + std::to_string(c.filesKept) + " files", 0), 0u)
          << r.out;
      EXPECT_EQ(cli::sortedNames(dir).size(), size_t(c.filesKept));
    } else {
      // Ended at once: the handler's line, and no report.
      EXPECT_NE(r.err.find("geolume: error: CANCELLED"), std::string::npos) << r.err;
      EXPECT_TRUE(r.out.empty()) << r.out;
    }
  }
}

}  // namespace
