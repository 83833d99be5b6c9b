// Progress of a long solve on stderr: plain lines without a terminal, one updating line under a
// pseudo-terminal, nothing with --quiet; the results are the same bytes with and without it.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_run.h"

namespace fs = std::filesystem;

namespace {

using cli::readText;
using cli::RunResult;

// Shown at once instead of after a second, so a small solve shows it.
const std::string kEnv = "OMP_NUM_THREADS=2 GEOLUME_PROGRESS_DELAY_MS=0";
const std::string kSolve =
    " --set terrain.resolution=48 --set terrain.erosionIters=40 --set terrain.thermalIters=8"
    " --set terrain.smoothIters=2 --set terrain.droplets=10 --set terrain.useGPU=off solve"
    " --dump ";

class ProgressCli : public cli::TempFolderTest {};

TEST_F(ProgressCli, PlainLinesWithoutATerminalAndTheSameResult) {
  const RunResult r =
      cli::runGeolume("--threads 1" + kSolve + (root_ / "a").string(), root_, {.env = kEnv});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* line :
       {"solve: generate 0/1 (0%)", "solve: hydraulic 0/40 (0%)", "solve: hydraulic 10/40 (25%)",
        "solve: droplets 0/87", "solve: droplets 87/87", "solve: thermal 0/8", "solve: smooth 0/2",
        "solve: done in "})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
  EXPECT_EQ(r.out.rfind("solved 48x48 on CPU", 0), 0u) << r.out;  // stdout as before

  // --quiet: no reporter at all, and the same bytes.
  const RunResult q = cli::runGeolume("--threads 1 --quiet" + kSolve + (root_ / "b").string(),
                                      root_, {.env = kEnv});
  ASSERT_EQ(q.code, 0) << q.err;
  EXPECT_TRUE(q.err.empty()) << q.err;
  EXPECT_TRUE(q.out.empty()) << q.out;
  for (const char* f : cli::kDumpFields)
    EXPECT_EQ(readText(root_ / "a" / f), readText(root_ / "b" / f)) << f;
}

TEST_F(ProgressCli, OneUpdatingLineOnATerminal) {
  // script(1) runs the program on a pseudo-terminal; its output comes back on stdout.
  const fs::path out = root_ / "tty.txt";
  const std::string cmd = kEnv + " script -qec \"'" + cli::kGeolume + "' --threads 1" + kSolve +
                          (root_ / "t").string() + "\" /dev/null > '" + out.string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string text = readText(out);
  // The line is redrawn in place (at most ten times a second) and ends once, with the total.
  const size_t first = text.find("\rsolve: generate 0/1 (0%)");
  const size_t done = text.find("\rsolve: done in ");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(done, std::string::npos) << text;
  EXPECT_EQ(text.substr(first, done - first).find('\n'), std::string::npos) << text;
  EXPECT_NE(text.find("solved 48x48 on CPU"), std::string::npos) << text;
}

}  // namespace
