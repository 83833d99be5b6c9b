// End-to-end runs of `geolume plugins`: the module beside the program lists its three classes
// in LibClassDesc order; a missing file is bad input (exit 2) and a shared object that is not a
// plug-in a failure (exit 1), each with one error line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"

namespace {

struct CliRun {
  int code;
  std::vector<std::string> out;
  std::vector<std::string> err;
};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class PluginsCli : public cli::TempFolderTest {
 protected:
  CliRun geolume(const std::string& args) {
    const cli::RunResult r = cli::runGeolume(args, root_);
    return {r.code, splitLines(r.out), splitLines(r.err)};
  }
};

TEST_F(PluginsCli, ListsTheThreeClasses) {
  CliRun r = geolume("plugins");
  ASSERT_EQ(r.code, 0) << (r.err.empty() ? "" : r.err[0]);
  EXPECT_TRUE(r.err.empty());
  std::vector<std::string> expected = {
      "description\tOrvashel Geolume - GPU terrain, erosion and rivers by OrvashelFX",
      "version\t0x71484600",
      "classes\t3",
      "index\tname\tclass id\tsuper class\tcategory",
      "0\tOrvashelTerrain\t(0x7e41d2a9, 0x3c58b06f)\tgeometry (0x10)\tOrvashelFX",
      "1\tOrvashelTerrainMap\t(0x7e41d2aa, 0x51c3e0d7)\ttexture map (0xc10)\tOrvashelFX",
      "2\tOrvashelTerrainScatter\t(0x7e41d2ab, 0x0a96f43b)\tgeometry (0x10)\tOrvashelFX",
  };
  ASSERT_EQ(r.out.size(), expected.size() + 1);
  EXPECT_EQ(r.out[0], std::string("module\t") + GEOLUME_BINARY_DIR + "/OrvashelGeolume.dlo");
  EXPECT_EQ(std::vector<std::string>(r.out.begin() + 1, r.out.end()), expected);
}

TEST_F(PluginsCli, ModuleOptionErrors) {
  CliRun missing = geolume("plugins --module /no/such/OrvashelGeolume.dlo");
  EXPECT_EQ(missing.code, 2);
  ASSERT_EQ(missing.err.size(), 1u);
  EXPECT_TRUE(missing.out.empty());

  // A shared object without the plug-in exports: the host library beside the program.
  std::string host = std::string(GEOLUME_BINARY_DIR) + "/host/libgeolume_host.so";
  ASSERT_TRUE(std::filesystem::exists(host));
  CliRun foreign = geolume("plugins --module " + host);
  EXPECT_EQ(foreign.code, 1);
  ASSERT_EQ(foreign.err.size(), 1u);
  EXPECT_NE(foreign.err[0].find("missing exports"), std::string::npos) << foreign.err[0];
}

}  // namespace
