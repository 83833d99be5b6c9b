// The mistakes a newcomer makes get one error line that names the likely intent (the closest
// parameter, group, command, option or drop-down entry, or where an option belongs), and the
// natural spellings of drop-down values are taken: an entry's text in any case, a size for the
// lists of sizes. Values are read back from the rollouts the host lays out and from the shaded
// output, not from the program's own echo.
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"

namespace {

using cli::RunResult;

const std::string kTiny =
    " --set terrain.resolution=16 --set terrain.erosionIters=0 --set terrain.droplets=0"
    " --set terrain.thermalIters=0 --set terrain.useGPU=off ";

class ForgivingCli : public cli::TempFolderTest {
 protected:
  RunResult geolume(const std::string& args) {
    return cli::runGeolume(args, root_, {.env = "OMP_NUM_THREADS=2", .cwd = root_});
  }
  // The value the rollouts show on the row labelled label ("Landform:").
  std::string shown(const std::string& sets, const std::string& label) {
    const RunResult r = geolume(kTiny + sets + " rollouts");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string row = "    " + label + " ";
    const size_t at = r.out.find(row);
    if (at == std::string::npos) return "<no row " + label + ">";
    const size_t from = at + row.size();
    return r.out.substr(from, r.out.find('\n', from) - from);
  }
};

TEST_F(ForgivingCli, EachMistakeGetsOneLineNamingTheLikelyIntent) {
  struct Case {
    std::string args;
    std::string line;  // the whole of stderr
  };
  const std::vector<Case> cases = {
      {"--set terrain.sead=3 status",
       "--set terrain.sead: unknown parameter 'sead' (did you mean 'seed'?)"},
      {"--set terrain.resolutoin=64 status",
       "--set terrain.resolutoin: unknown parameter 'resolutoin' (did you mean 'resolution'?)"},
      {"--set terrain.Seed=3 status",
       "--set terrain.Seed: unknown parameter 'Seed' (did you mean 'seed'?)"},
      {"--set material.rokcStart=3 status",
       "--set material.rokcStart: unknown parameter 'rokcStart' (did you mean 'rockStart'?)"},
      {"--set terrian.seed=3 status",
       "--set 'terrian.seed=3': unknown group 'terrian' (did you mean 'terrain'?)"},
      {"statsu", "unknown command 'statsu' (did you mean 'status'?)"},
      {"florp", "unknown command 'florp' (geolume --help lists the commands)"},
      {"status --jsno", "unknown option '--jsno' (did you mean '--json'?)"},
      {"--sceen x.scene status", "unknown option '--sceen' (did you mean '--scene'?)"},
      {"--out t.obj mesh", "'--out' is an option of 'mesh': give it after the command"},
      {"tools clear-scuplt",
       "'tools' has no function 'clear-scuplt' (did you mean 'clear-sculpt'?)"},
      {"workflow bkae", "'workflow' has no function 'bkae' (did you mean 'bake'?)"},
      {"--set terrain.type=Volcno status",
       "--set terrain.type='Volcno': expected an integer in 0 .. 5 or 'Alpine mountains', "
       "'Rolling hills', 'Desert dunes', 'Canyon / mesa', 'Volcano' or 'Plains' (did you mean "
       "'Volcano'?)"},
      {"--set terrain.exportRes=3000 status",
       "--set terrain.exportRes='3000': expected an integer in 0 .. 4 or '1024', '2048', '4096', "
       "'8192' or '16384'"},
      {"--set 'material.output=mask: gras' status",
       "--set material.output='mask: gras': expected an integer in 0 .. 23 or an entry's name as "
       "'geolume params material' lists it (did you mean 'Mask: grass'?)"},
      {"preview x.jpg", "preview 'x.jpg': the picture is written as PNG, name it .png"},
      {"", "no command given (geolume --help lists the commands)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = geolume(c.args + (c.args.empty() ? "" : kTiny));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "geolume: error: " + c.line + "\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(ForgivingCli, DropDownsTakeTheEntryTextOrTheSizeAndNumbersStillWork) {
  struct Case {
    std::string set;
    std::string label;
    std::string shows;
  };
  const std::vector<Case> cases = {
      {"terrain.type=Volcano", "Landform:", "Volcano"},
      {"terrain.type=4", "Landform:", "Volcano"},
      {"'terrain.type=canyon / MESA'", "Landform:", "Canyon / mesa"},
      {"terrain.exportRes=16384", "Texture size:", "16384"},
      {"terrain.exportRes=1", "Texture size:", "2048"},
      {"terrain.paintRes=4096", "Paint detail:", "4096 x 4096"},
      {"'terrain.paintRes=1024 x 1024'", "Paint detail:", "1024 x 1024"},
      {"terrain.detailStyle='eroded streaks'", "Detail style:", "Eroded streaks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(shown("--set " + c.set, c.label), c.shows);
  }
  // A material drop-down by name shades as by its index, and differently from the default.
  const RunResult byName = geolume(kTiny + "--set 'material.output=Mask: rock' shade 0.3 0.6");
  const RunResult byIndex = geolume(kTiny + "--set material.output=2 shade 0.3 0.6");
  const RunResult colour = geolume(kTiny + "shade 0.3 0.6");
  ASSERT_EQ(byName.code, 0) << byName.err;
  EXPECT_EQ(byName.out, byIndex.out);
  EXPECT_NE(byName.out, colour.out);
}

TEST_F(ForgivingCli, MaterialValuesWorkWithEveryCommand) {
  // Commands that never needed the material make it when a material value is given.
  for (const std::string command : {"status", "rollouts", "mesh --out m.obj"}) {
    SCOPED_TRACE(command);
    const RunResult r = geolume(kTiny + "--set material.rockStart=20 " + command);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  const RunResult saved = geolume(kTiny + "--set material.rockStart=20 --save s.scene status");
  ASSERT_EQ(saved.code, 0) << saved.err;
  EXPECT_EQ(geolume("--scene s.scene material").out,
            "material \"Terrain layers\" in \"Terrain material\" on \"Terrain\"\n");
}

TEST_F(ForgivingCli, HelpIsReachedFromEverywhereAndEndsWithItsOwnExample) {
  const RunResult help = geolume("help");
  EXPECT_EQ(help.code, 0) << help.err;
  EXPECT_NE(help.out.find("Usage: geolume"), std::string::npos) << help.out;
  for (const std::string command :
       {"undo", "redo", "mark", "masks", "preview", "shade", "tools", "workflow", "status"}) {
    SCOPED_TRACE(command);
    const RunResult r = geolume(command + " --help");
    const RunResult viaHelp = geolume("help " + command);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(viaHelp.out, r.out);
    // The last line is an example of this command.
    const std::string text = r.out.substr(0, r.out.find_last_not_of('\n') + 1);
    const std::string last = text.substr(text.find_last_of('\n') + 1);
    EXPECT_EQ(last.rfind("Example: geolume ", 0), 0u) << last;
    EXPECT_NE(last.find(" " + command), std::string::npos) << last;
  }
}

}  // namespace

namespace {

// A river drawn in 0..1 (as masks and brushes take points) lies within one cell of the centre:
// a warning says the points are scene units, and the command still runs; a real river gets none.
TEST_F(ForgivingCli, ARiverInsideTheCentreCellIsWarnedAbout) {
  const RunResult tiny = geolume(kTiny + "--river '0.2,0.2;0.8,0.8' status");
  EXPECT_EQ(tiny.code, 0) << tiny.err;
  EXPECT_EQ(tiny.err,
            "geolume: warning: --river: every point lies within one cell (66.6667 units) of the "
            "terrain's centre; the points are scene units from -500 to 500, not 0..1\n");
  const RunResult real = geolume(kTiny + "--river '-400,0;400,0' status");
  EXPECT_EQ(real.code, 0) << real.err;
  EXPECT_EQ(real.err, "");
}

}  // namespace
