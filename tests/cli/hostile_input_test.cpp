// geolume under hostile or careless input: values outside a parameter's range or not finite
// are refused with one line naming the parameter and its range; empty option values, special
// files as scenes, absurd thread counts and cut-short modules get one clear line and exit 2
// (never a crash); a scene file holding such values opens with them clamped and says which.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/class_directory.h"
#include "host/node.h"
#include "host/scene.h"
#include "host/scene_file.h"
#include "io/atomic_write.h"
#include "terrain/terrain_desc.h"
#include "terrain/terrain_object.h"
#include "terrain/terrain_params.h"
#include "tests/cli/cli_run.h"

namespace fs = std::filesystem;

namespace {

using cli::readText;
using cli::RunResult;

class HostileCli : public cli::TempFolderTest {
 protected:
  RunResult geolume(const std::string& args) {
    return cli::runGeolume(args, root_, {.env = "OMP_NUM_THREADS=2"});
  }
  fs::path p(const std::string& name) const { return root_ / name; }

  // Exit 2, one line on stderr, nothing on stdout.
  void expectRefused(const RunResult& r, const std::string& mentions) {
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("geolume: error: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(mentions), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
};

TEST_F(HostileCli, ValuesOutsideTheirRangeAreRefusedNamingTheRange) {
  struct Case {
    const char* set;
    const char* mentions;  // the parameter and its range as the message gives them
  };
  const Case cases[] = {
      {"terrain.erodeRate=-1", "terrain.erodeRate='-1': expected a number in 0 .. 1"},
      {"terrain.dropDeposit=-1000", "a number in 0 .. 1"},
      {"terrain.dropErode=-1e6", "a number in 0 .. 1"},
      {"terrain.warp=3e38", "a number in 0 .. 2"},
      {"terrain.offsetX=3e38", "a number in -10000 .. 10000"},
      {"terrain.size=-5", "a number in 1 .. 1e+07"},
      {"terrain.height=-1e30", "a number in 0 .. 1e+06"},
      {"terrain.height=nan", "a finite number"},
      {"terrain.rain=inf", "a finite number"},
      {"terrain.resolution=100000", "an integer in 16 .. 2048"},
      {"terrain.type=99", "an integer in 0 .. 5"},
      {"terrain.octaves=1000", "an integer in 1 .. 14"},
      {"terrain.erosionIters=2000000000", "an integer in 0 .. 5000"},
      {"terrain.paintRes=-1", "an integer in 0 .. 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    expectRefused(
        geolume(std::string("status --set ") + c.set + " --save " + p("x.scene").string()),
        c.mentions);
    EXPECT_FALSE(fs::exists(p("x.scene")));
  }
  // The ends of a range are inside it.
  const RunResult ok = geolume(
      "status --set terrain.resolution=16 --set terrain.erodeRate=1 --set terrain.warp=0"
      " --set terrain.erosionIters=0 --set terrain.droplets=0 --set terrain.useGPU=off");
  EXPECT_EQ(ok.code, 0) << ok.err;
}

TEST_F(HostileCli, BadOptionsAndSpecialFilesGetOneClearLine) {
  fs::create_directory(p("folder.scene"));
  ASSERT_EQ(::mkfifo(p("fifo.scene").c_str(), 0600), 0);
  const struct {
    std::string args;
    const char* mentions;
  } cases[] = {
      {"--threads 65536 status", "--threads"},
      {"--threads 0 status", "--threads"},
      {"--save \"\" status", "--save needs a file name"},
      {"--river \"\" status", "--river needs at least two points"},
      {"--scene \"\" status", "--scene needs a scene file name"},
      {"--scene " + p("folder.scene").string() + " status", "it is a folder"},
      {"--scene " + p("fifo.scene").string() + " status", "not a regular file"},
      {"--scene /dev/null status", "not a regular file"},
      {"--scene " + p("absent.scene").string() + " status", "no such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    expectRefused(geolume(c.args), c.mentions);
  }
}

// A settings file is read only when it is a regular file, at most 16 MiB of it, never waited
// on; its nesting, names, numbers and manifest version are checked before any value is used.
TEST_F(HostileCli, SettingsFilesAreBoundedTypedAndVersioned) {
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(p(name), std::ios::binary) << text;
    return p(name).string();
  };
  ASSERT_EQ(::mkfifo(p("fifo.json").c_str(), 0600), 0);
  fs::create_directory(p("folder.json"));
  write("huge.json", "");
  fs::resize_file(p("huge.json"), (16u << 20) + 1);
  const std::string deep = std::string(150000, '[') + std::string(150000, ']');
  const struct {
    std::string file;
    const char* mentions;
  } cases[] = {
      {"/dev/zero", "not a regular file"},
      {"/dev/urandom", "not a regular file"},
      {p("fifo.json").string(), "not a regular file"},
      {p("folder.json").string(), "it is a folder"},
      {p("huge.json").string(), "larger than 16777216 bytes"},
      {write("deep.json", "{\"terrain\": " + deep + "}"), "nested deeper than 64 levels"},
      // 65 levels: one past the limit, in a short file.
      {write("deep65.json", std::string(65, '[') + std::string(65, ']')), "deeper than 64"},
      {write("u64.json", R"({"terrain": {"seed": 18446744073709551516}})"),
       "terrain.seed='18446744073709551516': expected an integer"},
      {write("i64.json", R"({"terrain": {"seed": -9223372036854775808}})"), "terrain.seed"},
      {write("float.json", R"({"terrain": {"warp": 1e39}})"), "warp='1e+39': expected a finite"},
      {write("v0.json", R"({"manifestVersion": 0, "terrain": {}})"), "manifestVersion 0 is not 1"},
      {write("v99.json", R"({"manifestVersion": 99})"), "manifestVersion 99 is not 1"},
      {write("vtext.json", R"({"manifestVersion": "1"})"), "manifestVersion \"1\" is not 1"},
      {write("eq.json", R"({"material": {"grassMap=x.png": "a"}})"),
       "'grassMap=x.png', which is no parameter name"},
      {write("dot.json", R"({"terrain": {"material.seed": 1}})"), "no parameter name"},
      // A NUL inside a key or a value is shown, not the end of the line.
      {write("nulkey.json", "{\"terrain\": {\"se\\u0000ed\": 1}}"), "'se\\x00ed', which is no"},
      {write("nulvalue.json", "{\"material\": {\"grassMap\": \"a\\u0000b\"}}"),
       "material.grassMap holds a NUL character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    expectRefused(geolume("--settings " + c.file + " status"), c.mentions);
  }
  // Material values are used by the material commands.
  expectRefused(
      geolume("--settings " + write("colour.json", R"({"material": {"p1Color": [1e300, 0, 0]}})") +
              " material"),
      "p1Color='1e+300,0,0': expected a colour");
  // Nesting up to the limit and version 1 are read.
  const RunResult ok = geolume(
      "--settings " +
      write("ok.json", R"({"manifestVersion": 1, "terrain": {"resolution": 16, "droplets": 0},)"
                       R"( "x": )" +
                           std::string(63, '[') + std::string(63, ']') + "}") +
      " status");
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_NE(ok.out.find("16 x 16"), std::string::npos) << ok.out;
}

TEST_F(HostileCli, ACutShortModuleIsRefusedBeforeLoading) {
  const std::string module = readText(GEOLUME_BINARY_DIR "/OrvashelGeolume.dlo");
  ASSERT_GT(module.size(), 100000u);
  struct Case {
    const char* name;
    size_t bytes;
  } cases[] = {{"tiny.dlo", 10},
               {"header.dlo", 64},
               {"half.dlo", module.size() / 2},
               {"nearly.dlo", module.size() - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(p(c.name), std::ios::binary).write(module.data(), std::streamsize(c.bytes));
    const RunResult r = geolume("plugins --module " + p(c.name).string());
    EXPECT_GT(r.code, 0) << r.err;  // an exit status, not a signal
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("cannot load plug-in"), std::string::npos) << r.err;
  }
  std::ofstream(p("text.dlo")) << "#!/bin/sh\n";
  const RunResult r = geolume("plugins --module " + p("text.dlo").string());
  EXPECT_NE(r.err.find("not an ELF file"), std::string::npos) << r.err;
}

// A scene written by another build or by hand may hold any value; it opens with each value
// brought into its range (NaN to the default), one warning lists them, and the solve is finite.
TEST_F(HostileCli, ASceneWithValuesOutsideTheirRangesOpensClamped) {
  using namespace terrain_param;
  theClassDirectory().addClass(terrainDesc());
  theScene().clear();
  auto* t = new TerrainObject();
  theScene().CreateObjectNode(t, "Terrain");
  IParamBlock2* b = t->pblock;
  b->SetValue(kResolution, 0, 17);
  b->SetValue(kDroplets, 0, 0);
  b->SetValue(kUseGpu, 0, 0);
  // The host's setters store what they are given; only the loader clamps.
  b->SetValue(kErodeRate, 0, -1.0f);
  b->SetValue(kWarp, 0, 3e38f);
  b->SetValue(kHeight, 0, std::nanf(""));
  b->SetValue(kType, 0, 99);
  b->SetValue(kOctaves, 0, 1000);
  b->SetValue(kErosionIters, 0, 2000000000);
  std::string error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(saveSceneToBytes(bytes, &error)) << error;
  geolume::io::writeFileAtomic(
      p("hostile.scene").string(),
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  theScene().clear();

  const RunResult r =
      geolume("--scene " + p("hostile.scene").string() + " solve --dump " + p("d").string());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("geolume: warning: ", 0), 0u) << r.err;
  for (const char* name :
       {"OrvashelTerrain.erodeRate", "OrvashelTerrain.warp", "OrvashelTerrain.height",
        "OrvashelTerrain.type", "OrvashelTerrain.octaves", "OrvashelTerrain.erosionIters"})
    EXPECT_NE(r.err.find(name), std::string::npos) << name;
  EXPECT_EQ(r.err.find("OrvashelTerrain.resolution"), std::string::npos);
  const std::vector<float> h = cli::readFloats(p("d") / "height.f32");
  ASSERT_EQ(h.size(), 17u * 17u);
  for (float v : h) ASSERT_TRUE(std::isfinite(v));

  // The values shown are the clamped ones; the file itself is untouched.
  const std::string before = readText(p("hostile.scene"));
  const RunResult shown = geolume("--scene " + p("hostile.scene").string() + " rollouts");
  EXPECT_NE(shown.out.find("Landform: Plains"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Iterations: 5000"), std::string::npos) << shown.out;
  EXPECT_EQ(readText(p("hostile.scene")), before);
}

}  // namespace
