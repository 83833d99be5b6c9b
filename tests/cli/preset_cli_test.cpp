// End to end: geolume --preset NAME. Each preset in presets/ (read here with nlohmann::json, not
// the program's reader) gives the terrain the solve key and the material the colour of the same
// values given as --set options; a preset comes before a settings file and the --set options,
// later ones winning; a name outside [a-z0-9-] or without a file is one error line, exit 2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/cli/cli_run.h"

namespace {

using cli::RunResult;
using nlohmann::json;

// Small and quick: the presets' own grids and droplet counts stay as they are otherwise.
const std::string kSmall = "--set terrain.resolution=48 --set terrain.useGPU=off ";

class PresetCli : public cli::TempFolderTest {
 protected:
  RunResult geolume(const std::string& args) {
    return cli::runGeolume(args, root_, {.env = "OMP_NUM_THREADS=2"});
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
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const json preset = json::parse(cli::readText(GEOLUME_SOURCE_DIR "/presets/" + name + ".json"));
    std::string river;
    if (preset.contains("scene"))
      river = "--river \"" + preset["scene"]["river"].get<std::string>() + "\" ";
    const std::string terrain = setsOf(preset, "terrain") + river;
    const json byName = runJson("--preset " + name + " " + kSmall + "status --json");
    const json bySets = runJson(terrain + kSmall + "status --json");
    EXPECT_EQ(byName["solveKey"], bySets["solveKey"]);
    EXPECT_EQ(byName["riverSamples"], bySets["riverSamples"]);
    EXPECT_EQ(byName["riverSamples"], river.empty() ? 0 : 257);
    const json shadeByName = runJson("--preset " + name + " " + kSmall + "shade 0.3 0.6");
    const json shadeBySets =
        runJson(terrain + setsOf(preset, "material") + kSmall + "shade 0.3 0.6");
    EXPECT_EQ(shadeByName, shadeBySets);
  }
}

TEST_F(PresetCli, SettingsFileAndSetOptionsComeAfterThePreset) {
  std::ofstream(root_ / "mine.json") << R"({"terrain": {"height": 123, "seed": 9}})";
  const json layered = runJson("--preset alpine --settings " + (root_ / "mine.json").string() +
                               " --set terrain.seed=11 " + kSmall + "status --json");
  const json preset = json::parse(cli::readText(GEOLUME_SOURCE_DIR "/presets/alpine.json"));
  const json direct =
      runJson(setsOf(preset, "terrain") + "--set terrain.height=123 --set terrain.seed=11 " +
              kSmall + "status --json");
  EXPECT_EQ(layered["solveKey"], direct["solveKey"]);
  const json plain = runJson(kSmall + "status --json");
  EXPECT_NE(layered["solveKey"], plain["solveKey"]);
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
