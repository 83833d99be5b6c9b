// End to end: `geolume mesh --render` writes the mesh a renderer gets (the camera grid when a
// camera is given, the render-detail grid otherwise, the viewport mesh when render detail is off)
// and the Khronos validator opens it with the vertex count of the grid; `geolume mark` draws the
// viewport mark as an SVG, read back with Python's XML parser and, rendered by rsvg-convert, with
// PIL. Bad options are one error line and no file.
#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>

#include "tests/cli/cli_run.h"

namespace {

using cli::readText;
using cli::RunResult;

// Viewport grid 16 without erosion; render detail at 10 units (101 a side); no close-up relief
// and no cap, so the written vertices are exactly the grid's.
const std::string kRender =
    " --set terrain.resolution=16 --set terrain.erosionIters=0 --set terrain.thermalIters=0"
    " --set terrain.droplets=0 --set terrain.useGPU=false --set terrain.cap=false"
    " --set terrain.closeupHeight=0 --set terrain.renderDetail=on --set terrain.renderCell=10";

class RenderCli : public cli::TempFolderTest {
 protected:
  RunResult run(const std::string& args) {
    return cli::runGeolume("--quiet --threads 2 " + args, root_);
  }
  // The validator's vertex total for a .glb, or -1 when it refused the file.
  long validatedVertices(const cli::fs::path& file) {
    const cli::fs::path log = root_ / "validator.txt";
    const std::string cmd = cli::gltfValidateCommand(file) + " > '" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string text = readText(log);
    EXPECT_EQ(status, 0) << text;
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("counts: ([0-9]+) vertices"))) return -1;
    return std::stol(m[1]);
  }
  // Runs Python code with the system interpreter and returns its stdout.
  std::string python(const std::string& code) {
    const cli::fs::path script = root_ / "check.py";
    std::ofstream(script) << code;
    const cli::fs::path out = root_ / "py.out";
    const int status = std::system(
        ("/usr/bin/python3 '" + script.string() + "' > '" + out.string() + "' 2>&1").c_str());
    const std::string text = readText(out);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
};

// A camera grid of 2049 a side opens in the validator with 2049² vertices.
TEST_F(RenderCli, CameraGridOf2049OpensInTheValidator) {
  const cli::fs::path out = root_ / "render.glb";
  const RunResult r = run("--set terrain.adaptiveGrid=2049" + kRender +
                          " mesh --render --camera 0,-400,150 --target 0,0,0 --fov 50 --out '" +
                          out.string() + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(validatedVertices(out), 2049L * 2049L);
}

// Which mesh is written: the camera grid, the render-detail grid without a camera, the viewport
// mesh with render detail off (the OBJ's vertex lines count them).
TEST_F(RenderCli, RenderMeshFollowsTheCameraAndTheRenderDetailSwitch) {
  const struct {
    std::string args;
    size_t verts;
  } cases[] = {
      {"--set terrain.adaptiveGrid=300" + kRender + " mesh --render --camera 100,-700,250",
       300 * 300},
      {kRender + " mesh --render", 101 * 101},
      {kRender + " --set terrain.renderDetail=off mesh --render", 16 * 16},
      {kRender + " --set terrain.adaptive=off mesh --render --camera 0,-400,150", 101 * 101},
      {kRender + " mesh", 16 * 16},
  };
  for (const auto& c : cases) {
    const cli::fs::path out = root_ / "render.obj";
    const RunResult r = run(c.args + " --out '" + out.string() + "'");
    ASSERT_EQ(r.code, 0) << c.args << ": " << r.err;
    std::istringstream in(readText(out));
    size_t verts = 0;
    for (std::string line; std::getline(in, line);) verts += line.rfind("v ", 0) == 0;
    EXPECT_EQ(verts, c.verts) << c.args;
  }
}

TEST_F(RenderCli, BadRenderOptionsGiveOneLineAndNoFile) {
  const cli::fs::path out = root_ / "bad.obj";
  const std::string o = " --out '" + out.string() + "'";
  const char* cases[] = {
      "mesh --camera 0,0,100",                        // camera without --render
      "mesh --render --target 0,0,0",                 // target without a camera
      "mesh --render --fov 30",                       // field of view without a camera
      "mesh --render --camera 0,100",                 // two components
      "mesh --render --camera 0,0,nan",               // not finite
      "mesh --render --camera 1,2,3 --target 1,2,3",  // looking nowhere
      "mesh --render --camera 0,0,100 --fov 0",       // no field of view
      "mesh --render --camera 0,0,100 --fov 180",
  };
  for (const char* c : cases) {
    const RunResult r = run(kRender + " " + c + o);
    EXPECT_EQ(r.code, 2) << c;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c << ": " << r.err;
    EXPECT_FALSE(cli::fs::exists(out)) << c;
  }
}

// The mark's 170 strokes in its colour, below the terrain's square in the picture (in front of
// its front edge), and drawn: the rendered picture has mark-coloured pixels only there.
TEST_F(RenderCli, MarkPictureShowsTheMarkInFrontOfTheTerrain) {
  const cli::fs::path svg = root_ / "mark.svg";
  const RunResult r = run(kRender + " mark --out '" + svg.string() + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string out = python(R"(
import subprocess, xml.etree.ElementTree as ET
from PIL import Image
ns = {'s': 'http://www.w3.org/2000/svg'}
root = ET.parse(')" + svg.string() +
                                 R"(').getroot()
square = [tuple(map(float, p.split(','))) for p in root.find('s:polygon', ns).get('points').split()]
top = min(y for _, y in square); bottom = max(y for _, y in square)
segments, colours, ys = 0, set(), []
for path in root.findall('s:path', ns):
    colours.add(path.get('stroke'))
    words = path.get('d').split()
    segments += sum(1 for w in words if w.startswith('M'))
    ys += [float(w) for w in words[1::2]]
print('segments', segments, 'colours', ' '.join(sorted(colours)))
print('below', int(min(ys) > bottom))
png = ')" + (root_ / "mark.png").string() +
                                 R"('
subprocess.run(['rsvg-convert', '-o', png, ')" +
                                 svg.string() + R"('], check=True)
im = Image.open(png).convert('RGB')
w, h = im.size
px = im.load()
scale = h / float(root.get('height'))
mint = [(x, y) for y in range(h) for x in range(w)
        if abs(px[x, y][0] - 180) < 40 and px[x, y][1] > 215 and abs(px[x, y][2] - 224) < 40]
print('mint', int(len(mint) > 200), int(all(y > bottom * scale for _, y in mint)))
)");
  EXPECT_NE(out.find("segments 170 colours #b4ffe0"), std::string::npos) << out;
  EXPECT_NE(out.find("below 1"), std::string::npos) << out;
  EXPECT_NE(out.find("mint 1 1"), std::string::npos) << out;

  const cli::fs::path png = root_ / "wrong.png";
  const RunResult bad = run(kRender + " mark --out '" + png.string() + "'");
  EXPECT_EQ(bad.code, 2);
  EXPECT_FALSE(cli::fs::exists(png));
}

}  // namespace
