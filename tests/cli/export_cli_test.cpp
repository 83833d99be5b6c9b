// End to end: geolume export, bake, tools masks. Every exported file is read back with Python's
// PIL and Debian's pngcheck (sizes, modes, 8 or 16 bits, no alpha, no interlace), the 16-bit
// height PNG decodes to the codes of the .r16 file, the description ends its lines in CR LF; the
// progress bar shows on stderr (nothing with --quiet); Ctrl-C during the colour pass keeps the
// colour and stops; an unwritable folder exits 1 without leaving temporaries; argument errors
// exit 2. The bake writes 16-bit RGB PNG and refuses other formats.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "tests/cli/cli_run.h"

namespace {

using cli::readText;
using cli::RunResult;
using cli::fs::path;

// A quick terrain exporting at 1024.
const std::string kQuick = cli::kQuickExport;

const char* const kAllFiles[] = {
    "color.png",         "roughness.png",   "mask_grass.png",    "mask_rock.png",
    "mask_sand.png",     "mask_snow.png",   "mask_riverbed.png", "slope.png",
    "height_mask.png",   "wetness.png",     "deposition.png",    "river.png",
    "flow.png",          "cavity.png",      "ridges.png",        "talus.png",
    "detail_height.png", "height_1024.r16", "height_16bit.png",  "height_info.txt",
    "normal.png",        "ao.png"};

class ExportCli : public cli::TempFolderTest {
 protected:
  RunResult geolume(const std::string& args) {
    return cli::runGeolume(args, root_, {.env = "OMP_NUM_THREADS=2"});
  }
  // Runs a shell command in root_ and returns its output (stdout and stderr) and status.
  std::pair<int, std::string> shell(const std::string& command) {
    return cli::shellIn(root_, command);
  }
  // Runs a Python snippet with the system interpreter (which has PIL); its output.
  std::string python(const std::string& code) {
    const auto [status, text] = cli::pythonIn(root_, code);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
  std::vector<std::string> temporaries() {
    std::vector<std::string> found;
    for (const auto& e : cli::fs::recursive_directory_iterator(root_))
      if (e.path().filename().string().rfind(".geolume-", 0) == 0) found.push_back(e.path());
    return found;
  }
};

TEST_F(ExportCli, EveryFileReadsBackWithIndependentReaders) {
  const path out = root_ / "out";
  const RunResult r = geolume(kQuick + "export " + out.string());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::regex_search(r.out, std::regex("^OK 22 files, 1024x1024 in [0-9]+\\.[0-9] s\n")))
      << r.out;
  std::string listed;
  for (const char* f : kAllFiles) {
    listed += '\n';
    listed += (out / (std::string("Terrain_") + f)).string();
  }
  // The plug-in's report, then every file the program wrote: exactly the folder's files.
  const size_t own = r.out.find("\n24 files written:\n");
  ASSERT_NE(own, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.find('\n'), own - r.out.find('\n')), listed);
  std::vector<std::string> written;
  std::istringstream lines(r.out.substr(own + 19));
  for (std::string line; std::getline(lines, line);) written.push_back(path(line).filename());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, cli::sortedNames(out));

  // The progress bar, one plain line per step on stderr when it is not a terminal.
  // (A slow solve shows its own progress lines before.)
  EXPECT_NE(r.err.find("Orvashel Geolume - exporting the texture set\n  0% colour\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("\n 88% ambient occlusion\nend\n"), std::string::npos) << r.err;

  const std::string report = python(R"(
import glob, os, struct
from PIL import Image
d = ')" + out.string() + R"('
rgb = ('color', 'normal', 'normal_detail')
for f in sorted(glob.glob(d + '/*.png')):
    im = Image.open(f)
    im.load()
    name = os.path.basename(f)[len('Terrain_'):-4]
    want = 'RGB' if name in rgb else ('I' if name == 'height_16bit' else 'L')
    assert im.size == (1024, 1024), (f, im.size)
    assert im.mode.startswith(want), (f, im.mode)
    assert 'transparency' not in im.info and not im.info.get('interlace'), (f, im.info)
codes = struct.unpack('<%dH' % (1024 * 1024), open(d + '/Terrain_height_1024.r16', 'rb').read())
h = Image.open(d + '/Terrain_height_16bit.png')
assert list(h.getdata()) == list(codes), 'the 16-bit PNG and the .r16 disagree'
assert min(codes) == 0 and max(codes) == 65535, (min(codes), max(codes))
text = open(d + '/Terrain_height_info.txt', 'rb').read()
assert text.count(b'\r\n') == 4 and text.count(b'\n') == 4, text
print('ok', len(glob.glob(d + '/*.png')))
)");
  EXPECT_EQ(report, "ok 21\n");

  const auto [status, check] = shell("pngcheck " + out.string() + "/*.png");
  EXPECT_EQ(status, 0) << check;
  EXPECT_NE(check.find("No errors were detected in 21 of the 21 files tested."), std::string::npos)
      << check;
  for (const char* line : {"Terrain_color.png (1024x1024, 24-bit RGB, non-interlaced",
                           "Terrain_height_16bit.png (1024x1024, 16-bit grayscale, non-interlaced",
                           "Terrain_ao.png (1024x1024, 8-bit grayscale, non-interlaced"})
    EXPECT_NE(check.find(line), std::string::npos) << line << "\n" << check;
  EXPECT_TRUE(temporaries().empty());
}

TEST_F(ExportCli, ProgressOnATerminalAndQuiet) {
  const std::string heightOnly = kQuick +
                                 "--set terrain.exportColor=off --set terrain.exportRough=off "
                                 "--set terrain.exportLayers=off --set terrain.exportMasks=off "
                                 "--set terrain.exportNormal=off --set terrain.exportAO=off ";
  // --quiet hides the report as every command's result lines; --json is asked for by name.
  const RunResult r = geolume(heightOnly + "--quiet export " + (root_ / "q").string());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(cli::fs::is_regular_file(root_ / "q" / "Terrain_height_16bit.png"));
  const RunResult j = geolume(heightOnly + "--quiet export --json " + (root_ / "j").string());
  ASSERT_EQ(j.code, 0) << j.err;
  EXPECT_EQ(j.err, "");
  EXPECT_EQ(nlohmann::json::parse(j.out)["report"].get<std::string>().rfind(
                "OK 3 files, 1024x1024 in ", 0),
            0u)
      << j.out;

  // On a terminal (script(1) gives the program one) the bar is one line redrawn in place and
  // cleared when it closes.
  const auto [status, screen] =
      shell("script -qec \"'" + cli::kGeolume + "' " + heightOnly + "export t\" /dev/null");
  EXPECT_EQ(status, 0) << screen;
  EXPECT_NE(screen.find("\r\033[KOrvashel Geolume - exporting the texture set:   0% height field"
                        "\r\033[KOrvashel Geolume - exporting the texture set:  50% height"
                        "\r\033[K"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("OK 3 files, 1024x1024 in "), std::string::npos) << screen;
}

TEST_F(ExportCli, CtrlCDuringTheColourPassKeepsTheColourAndStops) {
  // 2048 x 2048 colour on two threads lasts seconds; Ctrl-C once the bar shows "colour".
  const std::string args = kQuick + "--set terrain.exportRes=1 --threads 2 export out";
  const auto [status, text] = shell(
      "'" + cli::kGeolume + "' " + args + " > report.txt 2> progress.txt & pid=$!; " +
      "for i in $(seq 1200); do grep -q colour progress.txt 2>/dev/null && break; sleep 0.05; "
      "done; kill -INT $pid; wait $pid; echo \"exit $?\"");
  EXPECT_EQ(text, "exit 1\n") << readText(root_ / "progress.txt");
  const std::string report = readText(root_ / "report.txt");
  EXPECT_EQ(report.rfind("CANCELLED after 1 files, 2048x2048 in ", 0), 0u) << report;
  EXPECT_EQ(cli::sortedNames(root_ / "out"), std::vector<std::string>{"Terrain_color.png"});
  const std::string progress = readText(root_ / "progress.txt");
  EXPECT_NE(progress.find("cancelling"), std::string::npos) << progress;
  EXPECT_NE(progress.find("\ngeolume: error: the export was cancelled\n"), std::string::npos)
      << progress;
  EXPECT_TRUE(temporaries().empty());
}

TEST_F(ExportCli, UnwritableFolderExitsOneAndLeavesNoTemporaries) {
  std::ofstream(root_ / "plain-file") << "x";
  const path dir = root_ / "plain-file" / "out";
  const RunResult r = geolume(kQuick +
                              "--set terrain.exportLayers=off --set terrain.exportMasks=off "
                              "export " +
                              dir.string());
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_EQ(r.out.rfind("OK 0 files, 1024x1024 in ", 0), 0u) << r.out;
  for (const char* f : {"color.png", "roughness.png", "height_1024.r16", "height_info.txt",
                        "normal.png", "ao.png"}) {
    const std::string file = (dir / (std::string("Terrain_") + f)).string();
    EXPECT_NE(r.out.find("  could not write " + file), std::string::npos) << f;
    // After the report, each failure on a line of its own with the system's reason.
    EXPECT_NE(r.out.find("\ncannot write '" + file + "': Not a directory\n"), std::string::npos)
        << f << "\n"
        << r.out;
  }
  EXPECT_NE(r.out.find("\n0 files written:\ncannot write '"), std::string::npos) << r.out;
  EXPECT_TRUE(temporaries().empty());
  EXPECT_EQ(cli::sortedNames(root_), std::vector<std::string>{"plain-file"});
  // After the progress lines, one error line.
  EXPECT_NE(r.err.find("\nend\ngeolume: error: some files could not be written (see the report)\n"),
            std::string::npos)
      << r.err;
}

TEST_F(ExportCli, ErrorsExitTwo) {
  const RunResult r = geolume(kQuick + "export \"\"");
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_EQ(r.out, "ERROR: no folder\n");
  EXPECT_EQ(r.err, "geolume: error: no folder\n");
}

TEST_F(ExportCli, BakeWritesSixteenBitRgb) {
  const RunResult r = geolume(kQuick + "bake 8 " + (root_ / "bake.png").string());
  ASSERT_EQ(r.code, 0) << r.err;
  const auto [status, check] = shell("pngcheck bake.png");
  EXPECT_EQ(status, 0) << check;
  EXPECT_NE(check.find("bake.png (16x16, 48-bit RGB, non-interlaced"), std::string::npos) << check;
  EXPECT_EQ(python("from PIL import Image\nprint(Image.open('bake.png').size)\n"), "(16, 16)\n");

  const RunResult bad = geolume(kQuick + "bake 64 " + (root_ / "bake.tga").string());
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
  EXPECT_FALSE(cli::fs::exists(root_ / "bake.tga"));
}

// The bake builds the terrain before it shades: GDAL reads the 16-bit texels, and each equals
// what shade gives at its centre (a 1024 bake shades with shade's derivative) within one code.
TEST_F(ExportCli, BakedTexelsAreTheShadedMaterial) {
  ASSERT_EQ(geolume(kQuick + "bake 1024 " + (root_ / "bake.png").string()).code, 0);
  const struct {
    int column, row;
  } texels[] = {{0, 0}, {1023, 1023}, {512, 300}, {100, 900}, {777, 41}, {333, 666}};
  std::string points;
  for (const auto& t : texels) {
    const double u = (t.column + 0.5) / 1024.0, v = 1.0 - (t.row + 0.5) / 1024.0;
    char uv[64];
    std::snprintf(uv, sizeof uv, "%.17g %.17g", u, v);
    const RunResult shade = geolume(kQuick + "shade " + uv);
    ASSERT_EQ(shade.code, 0) << shade.err;
    const nlohmann::json c = nlohmann::json::parse(shade.out);
    char line[160];
    std::snprintf(line, sizeof line, "(%d, %d, %.9g, %.9g, %.9g),\n", t.column, t.row,
                  c["r"].get<double>(), c["g"].get<double>(), c["b"].get<double>());
    points += line;
  }
  const std::string report = python(R"(
import numpy as np
from osgeo import gdal
gdal.UseExceptions()
ds = gdal.Open('bake.png')
rgb = np.stack([ds.GetRasterBand(k + 1).ReadAsArray() for k in range(3)])
assert rgb.dtype == np.uint16 and rgb.shape == (3, 1024, 1024), (rgb.dtype, rgb.shape)
code = lambda x: int(min(max(x, 0.0), 1.0) * 65535 + 0.5)
for col, row, *want in [)" + points +
                                    R"(]:
    got = [int(rgb[k, row, col]) for k in range(3)]
    assert all(abs(g - code(w)) <= 1 for g, w in zip(got, want)), (col, row, got, want)
print('distinct', len(np.unique(rgb.reshape(3, -1), axis=1).T) > 1000)
)");
  EXPECT_EQ(report, "distinct True\n");
}

TEST_F(ExportCli, ToolsMasksAreTheMaskSamplesNineValues) {
  const RunResult t = geolume(kQuick + "tools masks 0.3 0.6");
  ASSERT_EQ(t.code, 0) << t.err;
  const RunResult m = geolume(kQuick + "masks 0.3 0.6");
  ASSERT_EQ(m.code, 0) << m.err;
  const nlohmann::json a = nlohmann::json::parse(t.out), s = nlohmann::json::parse(m.out);
  ASSERT_EQ(a.size(), 9u);
  const nlohmann::json want = {s["slopeDeg"],   s["height"],     s["wetness"],
                               s["deposition"], s["river"],      s["painted"][0],
                               s["painted"][1], s["painted"][2], s["painted"][3]};
  EXPECT_EQ(a, want);
  EXPECT_EQ(geolume(kQuick + "tools").code, 2);
}

}  // namespace
