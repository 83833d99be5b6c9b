// End to end: geolume --preset NAME. Each preset in presets/ (read here with nlohmann::json, not
// the program's reader) gives the saved scene (every terrain and material parameter, the river)
// of the same values given as --set options, and the solve key too; a preset comes before a
// settings file and the --set options, later ones winning; a name outside [a-z0-9-] or without a
// file is one error line, exit 2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/cli/cli_run.h"

namespace {

using cli::RunResult;
using nlohmann::json;

// Small and quick: the dunes solve no water erosion.
const std::string kSmall = "--set terrain.resolution=48 --set terrain.useGPU=off ";

class PresetCli : public cli::TempFolderTest {
 protected:
  RunResult geolume(const std::string& args) {
    return cli::runGeolume(args, root_, {.env = "OMP_NUM_THREADS=2", .cwd = root_});
  }
  json runJson(const std::string& args) {
    const RunResult r = geolume(args);
    EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
    return r.code == 0 ? json::parse(r.out) : json();
  }
};

// The --set options of one group of a preset: numbers as JSON writes them, colours as r,g,b.
std::string setsOf(const json& preset, const std::string& group) {
  std::string sets;
  if (!preset.contains(group)) return sets;
  for (const auto& [name, value] : preset[group].items()) {
    std::string text;
    if (value.is_array())
      for (const json& c : value) text += (text.empty() ? "" : ",") + c.dump();
    else
      text = value.dump();
    sets += "--set " + group + "." + name + "=" + text + " ";
  }
  return sets;
}

TEST_F(PresetCli, EachPresetIsItsValuesAsSetOptions) {
  std::vector<std::string> names;
  for (const auto& e : cli::fs::directory_iterator(GEOLUME_SOURCE_DIR "/presets"))
    names.push_back(e.path().stem());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"alpine", "canyon-mesa", "desert-dunes",
                                             "river-valley", "rolling-hills", "volcano"}));
  ASSERT_EQ(geolume("--save default.scene material").code, 0);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const json preset = json::parse(cli::readText(GEOLUME_SOURCE_DIR "/presets/" + name + ".json"));
    std::string river;
    if (preset.contains("scene"))
      river = "--river \"" + preset["scene"]["river"].get<std::string>() + "\" ";
    // The saved scenes hold every terrain and material parameter and the river: made without a
    // solve, they must be the same bytes.
    ASSERT_EQ(geolume("--preset " + name + " --save preset.scene material").code, 0);
    ASSERT_EQ(geolume(setsOf(preset, "terrain") + setsOf(preset, "material") + river +
                      "--save sets.scene material")
                  .code,
              0);
    EXPECT_TRUE(cli::readText(root_ / "preset.scene") == cli::readText(root_ / "sets.scene"));
    EXPECT_FALSE(cli::readText(root_ / "preset.scene") == cli::readText(root_ / "default.scene"));
  }
  // A preset's values reach the solve: the solve key is that of the same values as --set.
  const json preset = json::parse(cli::readText(GEOLUME_SOURCE_DIR "/presets/desert-dunes.json"));
  const json byName = runJson("--preset desert-dunes " + kSmall + "status --json");
  const json bySets = runJson(setsOf(preset, "terrain") + kSmall + "status --json");
  EXPECT_EQ(byName["solveKey"], bySets["solveKey"]);
  EXPECT_NE(byName["solveKey"], runJson(kSmall + "status --json")["solveKey"]);
}

TEST_F(PresetCli, SettingsFileAndSetOptionsComeAfterThePreset) {
  std::ofstream(root_ / "mine.json") << R"({"terrain": {"height": 123, "seed": 9}})";
  ASSERT_EQ(geolume("--preset alpine --settings mine.json --set terrain.seed=11 --save "
                    "layered.scene material")
                .code,
            0);
  const json preset = json::parse(cli::readText(GEOLUME_SOURCE_DIR "/presets/alpine.json"));
  ASSERT_EQ(geolume(setsOf(preset, "terrain") + setsOf(preset, "material") +
                    "--set terrain.height=123 --set terrain.seed=11 --save direct.scene material")
                .code,
            0);
  EXPECT_TRUE(cli::readText(root_ / "layered.scene") == cli::readText(root_ / "direct.scene"));
}

TEST_F(PresetCli, NamesOutsideLettersDigitsAndDashesOrWithoutAFileAreRefused) {
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"../presets/alpine", "lower-case letters, digits and '-'"},
      {"Alpine", "lower-case letters, digits and '-'"},
      {"alpine.json", "lower-case letters, digits and '-'"},
      {"/etc/passwd", "lower-case letters, digits and '-'"},
      {"no-such", "no such preset (presets: alpine, canyon-mesa,"},
  };
  for (const auto& c : cases) {
    const RunResult r = geolume(std::string("--preset '") + c.name + "' status");
    EXPECT_EQ(r.code, 2) << c.name;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
