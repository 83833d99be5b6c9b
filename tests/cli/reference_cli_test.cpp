// What geolume tells a user about itself: the parameter reference against a few rows written out
// by hand, the README's tables against the reference, --version and status --json as what they
// claim to be.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "tests/cli/cli_run.h"

namespace fs = std::filesystem;

namespace {

using cli::RunResult;

class ReferenceCli : public cli::TempFolderTest {
 protected:
  RunResult geolume(const std::string& args) {
    return cli::runGeolume(args, root_, {.env = "OMP_NUM_THREADS=2"});
  }
};

TEST_F(ReferenceCli, ParamsListTheTerrainsTableAsWrittenOut) {
  const RunResult r = geolume("params terrain --json");
  ASSERT_EQ(r.code, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["class"], "terrain");
  const nlohmann::json& ps = j["parameters"];
  ASSERT_EQ(ps.size(), 73u);
  struct Row {
    int id;
    const char* name;
    const char* type;
    double def, lo, hi;
    const char* label;
    const char* rollout;
    const char* group;
    const char* change;
  };
  const Row rows[] = {
      {0, "size", "float", 1000, 1, 10000000, "Size:", "Terrain", "Terrain", "new solve"},
      {11, "rain", "float", 0.012, 0, 0.2, "Rain:", "Erosion (GPU)", "Hydraulic erosion (GPU)",
       "new solve"},
      {21, "snowLine", "float", 0.72, 0, 1.01, "Snow line (0-1):", "River / Preview",
       "Preview colours", "mesh only"},
      {23, "type", "choice", 0, 0, 5, "Landform:", "Terrain", "Terrain", "new solve"},
      {35, "cap", "bool", 1, 0, 1, "Cap (closed solid)", "Render detail / Cap", "Cap", "mesh only"},
      {52, "adaptiveGrid", "int", 3072, 256, 4096, "Camera mesh grid:", "Render detail / Cap",
       "Close-up detail", "render-time build only"},
      {60, "paintRes", "choice", 1, 0, 2, "Paint detail:", "Brush settings", "Brush",
       "painted layers resampled"},
      {72, "aoReach", "float", 0.02, 0.001, 0.25, "AO reach (of size):", "Texture export",
       "Texture export", "texture export only"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const nlohmann::json& p = ps[row.id];
    EXPECT_EQ(p["name"], row.name);
    EXPECT_EQ(p["key"], std::string("terrain.") + row.name);
    EXPECT_EQ(p["type"], row.type);
    EXPECT_DOUBLE_EQ(p["default"].get<double>(), row.def);
    EXPECT_DOUBLE_EQ(p["min"].get<double>(), row.lo);
    EXPECT_DOUBLE_EQ(p["max"].get<double>(), row.hi);
    EXPECT_EQ(p["label"], row.label);
    EXPECT_EQ(p["rollout"], row.rollout);
    EXPECT_EQ(p["group"], row.group);
    EXPECT_EQ(p["change"], row.change);
  }
  EXPECT_EQ(ps[23]["choices"][4], "Volcano");
  EXPECT_EQ(ps[18]["type"], "node");  // riverNode: set with --river, no range
  EXPECT_EQ(ps[18]["default"], "none");

  // The text form names the key to set and shows the range.
  const RunResult text = geolume("params terrain");
  ASSERT_EQ(text.code, 0);
  EXPECT_NE(text.out.find("--set terrain.NAME=VALUE"), std::string::npos);
  EXPECT_TRUE(std::regex_search(text.out, std::regex("\ndropErode +float +0\\.3 +0 \\.\\. 1 ")))
      << text.out;
  EXPECT_EQ(geolume("params rocks").code, 2);
}

TEST_F(ReferenceCli, ReadmeTablesAreTheGeneratedOnes) {
  const std::string readme = cli::readText(GEOLUME_SOURCE_DIR "/README.md");
  for (const char* cls : {"terrain", "material", "scatter"}) {
    SCOPED_TRACE(cls);
    const RunResult r = geolume(std::string("params ") + cls + " --markdown");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string start = std::string("<!-- params:") + cls + " -->\n";
    const std::string end = std::string("<!-- /params:") + cls + " -->";
    const size_t i = readme.find(start), j = readme.find(end);
    ASSERT_NE(i, std::string::npos);
    ASSERT_NE(j, std::string::npos);
    EXPECT_EQ(readme.substr(i + start.size(), j - i - start.size()), r.out)
        << "run: bash scripts/update_readme_params.sh";
  }
}

TEST_F(ReferenceCli, VersionAndJsonStatusParse) {
  const RunResult v = geolume("--version");
  ASSERT_EQ(v.code, 0) << v.err;
  EXPECT_TRUE(std::regex_search(v.out, std::regex("^geolume [0-9]+\\.[0-9]+\\.[0-9]+")));
  EXPECT_NE(v.out.find("LibVersion 0x71484600"), std::string::npos) << v.out;
  EXPECT_TRUE(std::regex_search(v.out, std::regex("\ncompiler: (gcc|clang) [0-9]")));
  EXPECT_TRUE(std::regex_search(v.out, std::regex("\nCUDA back end: (built|not built)")));
  EXPECT_NE(v.out.find("\nOpenMP threads: 2\n"), std::string::npos) << v.out;

  const RunResult s = geolume(
      "--set terrain.resolution=33 --set terrain.erosionIters=2 --set terrain.droplets=0"
      " --set terrain.useGPU=off --river \"0,-400;0,400\" status --json");
  ASSERT_EQ(s.code, 0) << s.err;
  const nlohmann::json j = nlohmann::json::parse(s.out);
  EXPECT_EQ(j["grid"], 33);
  EXPECT_EQ(j["device"], "CPU");
  EXPECT_EQ(j["onGpu"], false);
  EXPECT_GT(j["solveMs"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(j["unitsPerCell"].get<double>(), 1000.0 / 32.0);
  EXPECT_EQ(j["riverSamples"], 257);
  EXPECT_EQ(j["renderGrid"], 0);
  EXPECT_EQ(j["paintResolution"], 0);
  EXPECT_LT(j["lowestZ"].get<double>(), j["highestZ"].get<double>());
  EXPECT_TRUE(std::regex_match(j["solveKey"].get<std::string>(), std::regex("0x[0-9a-f]{16}")));
  EXPECT_EQ(j["line"].get<std::string>().rfind("33 x 33 viewport grid", 0), 0u);
}

TEST_F(ReferenceCli, EveryCommandsHelpHasAnExample) {
  const RunResult all = geolume("--help");
  ASSERT_EQ(all.code, 0);
  std::smatch m;
  std::string rest = all.out.substr(all.out.find("Subcommands:"));
  std::vector<std::string> commands;
  for (std::regex line("\n  ([a-z]+) "); std::regex_search(rest, m, line); rest = m.suffix())
    commands.push_back(m[1]);
  ASSERT_GE(commands.size(), 6u);
  for (const std::string& c : commands) {
    const RunResult r = geolume(c + " --help");
    EXPECT_NE(r.out.find("Example: geolume"), std::string::npos) << c << ":\n" << r.out;
  }
}

}  // namespace
