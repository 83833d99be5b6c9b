// End-to-end runs of `geolume scatter`: the merged .glb passes the Khronos validator with the
// status text on stdout, the instances file reads back with Python's own JSON reader, a missing
// or malformed source is one error line with exit code 2 and no file, and a long build shows its
// progress lines unless --quiet.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <string>

#include "tests/cli/cli_run.h"

namespace {

using cli::readText;
using cli::RunResult;
namespace fs = std::filesystem;

// A small grid without erosion and large rocks keep the runs short.
const std::string kQuick =
    " --set terrain.resolution=32 --set terrain.erosionIters=0 --set terrain.thermalIters=0"
    " --set terrain.droplets=0 --set terrain.useGPU=false --set scatter.rockScale=25";

// A unit cube standing on z = 0, with x and y from -0.5 to 0.5: eight vertices and six quads wound
// to face outward. Each corner is written vertex/texture, and both indices count from 1. Tests
// save it as cube.obj, and the file's stem is the source name they expect back ("cube").
const char* const kCubeObj =
    "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv -0.5 0.5 0\nv 0.5 0.5 0\n"
    "v -0.5 -0.5 1\nv 0.5 -0.5 1\nv -0.5 0.5 1\nv 0.5 0.5 1\n"
    "vt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\n"
    "f 1/1 3/3 4/4 2/2\nf 5/1 6/2 8/4 7/3\nf 1/1 2/2 6/4 5/3\n"
    "f 2/1 4/2 8/4 6/3\nf 4/1 3/2 7/4 8/3\nf 3/1 1/2 5/4 7/3\n";

// Fixture for the scatter runs. Sources, outputs and check scripts go into root_, the test's own
// folder, so names such as inst.json can repeat between tests.
class ScatterCli : public cli::TempFolderTest {
 protected:
  // Runs geolume with two threads put ahead of args. env is one NAME=value setting for the child
  // process, empty for none. args is pasted in as it stands, so paths need their own quotes and
  // global options can stand before the command word.
  RunResult run(const std::string& args, const std::string& env = {}) {
    cli::RunOptions opt;
    opt.env = env;
    return cli::runGeolume("--threads 2 " + args, root_, opt);
  }
  // The scatter's status text: the first line a scatter run prints.
  static std::string statusText(const std::string& out) { return out.substr(0, out.find('\n')); }
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is handed to a child process.
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = root_ / name;
    std::ofstream(p) << text;
    return p;
  }
  // Runs Python code with the system interpreter; its stdout, with the exit status checked.
  std::string python(const std::string& code) {
    // The code goes through a file rather than python3 -c, so the quotes and line breaks in it
    // need no shell escaping.
    const fs::path script = write("check.py", code);
    const fs::path out = root_ / "py.out";
    // stderr goes to the same file as stdout. A failed Python assert therefore shows its traceback
    // in the test's message, and a stray warning also upsets the caller's comparison of the text.
    const int status = std::system(
        ("/usr/bin/python3 '" + script.string() + "' > '" + out.string() + "' 2>&1").c_str());
    // Read before the check so that a failure can show it. The check is an EXPECT because ASSERT
    // returns without a value, which a function returning a string cannot do.
    const std::string text = readText(out);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
};

// Follows one build through its three outputs: the status text on stdout, the .glb and the
// instances file. The number of placed objects has to agree between the text and the JSON.
TEST_F(ScatterCli, MergedGlbPassesTheValidatorAndInstancesReadBack) {
  const fs::path cube = write("cube.obj", kCubeObj);
  const fs::path out = root_ / "scatter.glb", inst = root_ / "inst.json";
  const RunResult r = run(kQuick + " --set scatter.count=40 scatter --source '" + cube.string() +
                          "' --out '" + out.string() + "' --instances '" + inst.string() + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  // The status text, then the result lines (hidden with --quiet, as every command's are).
  EXPECT_TRUE(std::regex_search(r.out, std::regex("^40 of your object placed \\(\\d+ tried\\) \\+ "
                                                  "[1-9]\\d* automatic rocks\\. Viewport shows "
                                                  "\\d+\\.\nscatter mesh ")))
      << r.out;
  // This run is not quiet, so a short build is also expected to print no progress lines.
  // ProgressLinesUnlessQuiet has to set the delay to 0 to see them.
  EXPECT_EQ(r.err, "");
  const std::string cmd =
      cli::gltfValidateCommand(out) + " > '" + (root_ / "v.txt").string() + "' 2>&1";
  // The exit status is the verdict. The validator's report is kept in v.txt and read only when the
  // check fails.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << readText(root_ / "v.txt");

  // [^]* matches across line breaks, which a dot does not, so the whole output is replaced by the
  // captured number: "... Viewport shows 57." and all after it becomes "57". Without a match the
  // full text stays and the comparison below fails.
  const std::string shown =
      std::regex_replace(r.out, std::regex("[^]*Viewport shows (\\d+)[^]*"), "$1");
  // The script relies on order: the 40 source instances come first and the rocks follow. Positions
  // stay within 500 of the centre, half the default terrain size of 1000. Rotations must be unit
  // quaternions and scales equal on all three axes to 1e-4 of the largest. It prints the instance
  // count, which must equal the "Viewport shows" number because this run asks for no thinning.
  EXPECT_EQ(python("import json, math\n"
                   "d = json.load(open('" +
                   inst.string() +
                   "'))\n"
                   "l = d['instances']\n"
                   "assert d['sources'] == ['cube'] and d['count'] == len(l)\n"
                   "assert sum(1 for i in l if i['class'] == 'source') == 40\n"
                   "assert all(i['class'] == 'source' for i in l[:40])\n"
                   "assert {i['class'] for i in l[40:]} <= {'boulder', 'stone', 'gravel'}\n"
                   "for i in l:\n"
                   "  assert abs(i['position'][0]) <= 500 and abs(i['position'][1]) <= 500\n"
                   "  assert abs(math.sqrt(sum(q * q for q in i['rotation'])) - 1) < 1e-5\n"
                   "  assert max(i['scale']) - min(i['scale']) < 1e-4 * max(i['scale'])\n"
                   "print(len(l))\n"),
            shown + "\n");
}

// Each source slot and each rock class has its own named material with a base colour, and the
// mesh and its node carry the scatter's name: read from the file's JSON chunk and through
// assimp, whose faces per material are those of the instances of that slot or class.
TEST_F(ScatterCli, GlbMaterialsAreNamedAndColouredPerSlotAndRockClass) {
  const fs::path cube = write("cube.obj", kCubeObj);
  // A second source unlike the cube: two triangles on a shared edge, open and without texture
  // coordinates. Its different face count helps to show faces credited to the wrong slot.
  const fs::path bush = write("bush.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 2 4\n");
  const fs::path out = root_ / "named.glb", inst = root_ / "inst.json";
  // The order of the --source options sets the slots, cube 0 and bush 1, and the script below
  // relies on it. --quiet can be joined straight to kQuick because kQuick starts with a space.
  const RunResult r = run("--quiet" + kQuick + " --set scatter.count=30 scatter --source '" +
                          cube.string() + "' --source '" + bush.string() + "' --out '" +
                          out.string() + "' --instances '" + inst.string() + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string cmd =
      cli::gltfValidateCommand(out) + " > '" + (root_ / "v.txt").string() + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << readText(root_ / "v.txt");
  // In a .glb a 12-byte header comes first, then the JSON chunk's length and type in bytes 12 to
  // 19, then the JSON from byte 20. The script adds up each instance's faces under its material
  // name, so slot 1 counts for 'bush' and a boulder for 'Boulders', and compares the sums with
  // assimp's meshes. Materials are matched by name, so assimp's own order does not matter. 'ok' is
  // printed only after every assert has held.
  EXPECT_EQ(python("import os\nos.chdir('" + root_.string() + R"(')
import json, struct, subprocess
from collections import Counter
data = open('named.glb', 'rb').read()
length, kind = struct.unpack('<II', data[12:20])
gltf = json.loads(data[20:20 + length])
assert gltf['meshes'][0]['name'] == 'Terrain scatter' == gltf['nodes'][0]['name'], gltf['nodes']
names = [m['name'] for m in gltf['materials']]
assert names == ['cube', 'bush', 'Boulders', 'Stones', 'Gravel'], names
for m in gltf['materials']:
    c = m['pbrMetallicRoughness']['baseColorFactor']
    assert len(c) == 4 and c[3] == 1 and max(c[:3]) < 0.5 and c[:3] != [1, 1, 1], (m['name'], c)
rocks = [m['pbrMetallicRoughness']['baseColorFactor'][0] for m in gltf['materials'][2:]]
assert rocks == sorted(rocks) and len(set(rocks)) == 3, rocks  # boulders darkest, gravel lightest
inst = json.load(open('inst.json'))['instances']
want = Counter()
for i in inst:
    want[['cube', 'bush'][i['slot']] if i['class'] == 'source' else
         {'boulder': 'Boulders', 'stone': 'Stones', 'gravel': 'Gravel'}[i['class']]] += i['faces']
subprocess.run(['assimp', 'export', 'named.glb', 'named.assjson', '-fassjson'], check=True,
               capture_output=True)
scene = json.load(open('named.assjson'))
prop = lambda m, key: next((p['value'] for p in m['properties'] if p['key'] == key), None)
material = [prop(m, '?mat.name') for m in scene['materials']]
colour = {prop(m, '?mat.name'): prop(m, '$clr.base') for m in scene['materials']}
for m in gltf['materials']:
    mine = m['pbrMetallicRoughness']['baseColorFactor']
    assert max(abs(a - b) for a, b in zip(colour[m['name']], mine)) < 1e-6, (m, colour)
got = Counter()
for mesh in scene['meshes']:
    got[material[mesh['materialindex']]] += len(mesh['faces'])
assert got == want and all(want[n] > 0 for n in names), (got, want)
print('ok')
)"),
            "ok\n");
}

// The saved scene holds the scatter with its source mesh: the same build comes back from it.
TEST_F(ScatterCli, SavedSceneGivesTheSameScatter) {
  const fs::path cube = write("cube.obj", kCubeObj);
  const fs::path scene = root_ / "scatter.scene", first = root_ / "first.json",
                 second = root_ / "second.json";
  // --save is a global option and stands before the command, while the source and the outputs
  // belong to scatter.
  const RunResult a = run(kQuick + " --set scatter.count=30 --save '" + scene.string() +
                          "' scatter --source '" + cube.string() + "' --out '" +
                          (root_ / "a.ply").string() + "' --instances '" + first.string() + "'");
  ASSERT_EQ(a.code, 0) << a.err;
  // No --set and no --source here: the settings and the cube mesh can only come from the scene
  // file, so anything left out of it shows up as a difference below.
  const RunResult b = run("--scene '" + scene.string() + "' scatter --out '" +
                          (root_ / "b.ply").string() + "' --instances '" + second.string() + "'");
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(statusText(b.out), statusText(a.out));
  // Whole files are compared as text, so even a change in the last printed digit of one position
  // fails.
  EXPECT_EQ(readText(second), readText(first));
  EXPECT_EQ(readText(root_ / "b.ply"), readText(root_ / "a.ply"));
}

// With render detail the instances file and the mesh are placed on the same (render-detail)
// grids whether or not the file is asked for.
TEST_F(ScatterCli, RenderDetailMeshIsTheSameWithAndWithoutInstances) {
  const fs::path cube = write("cube.obj", kCubeObj);
  // The string ends inside the scatter command, so the two runs below share every setting and the
  // source, and differ only in their output options.
  const std::string sets = kQuick +
                           " --set terrain.renderDetail=on --set terrain.renderCell=5"
                           " --set scatter.count=25 scatter --source '" +
                           cube.string() + "'";
  const RunResult a = run(sets + " --out '" + (root_ / "a.ply").string() + "'");
  const RunResult b = run(sets + " --out '" + (root_ / "b.ply").string() + "' --instances '" +
                          (root_ / "i.json").string() + "'");
  ASSERT_EQ(a.code, 0) << a.err;
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(statusText(a.out), statusText(b.out));
  // Equal bytes mean that asking for the instances file changed neither the placement nor the
  // order in which the mesh is written.
  EXPECT_EQ(readText(root_ / "a.ply"), readText(root_ / "b.ply"));
}

// Each case must end in the same way: exit code 2, one line on stderr that names the cause, and no
// output file.
TEST_F(ScatterCli, BadSourceIsOneLineAndExitTwo) {
  write("bad.obj", "this is not a mesh\n");
  // The face names vertex 3, but the file defines only two.
  write("hole.obj", "v 0 0 0\nv 1 0 0\nf 1 2 3\n");
  const fs::path cube = write("cube.obj", kCubeObj);
  const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  // 1e39 is beyond the largest float, about 3.4e38, so it would turn into infinity in single
  // precision. The 3e38 of big.obj still fits in a float and is refused by the 1e7 limit alone.
  write("huge.obj", tri + "v 1e39 0 0\nf 1 2 3\n");
  write("big.obj", tri + "v 0 3e38 0\nf 1 2 3\n");
  write("nan.obj", "# a comment\n" + tri + "v 0 0 nan\nf 1 2 3\n");
  write("uv.obj", tri + "vt 0 -inf\nf 1 2 3\n");
  // 10000100 is just past the limit of 10000000. SourceAtItsLimitsIsTaken has the limit itself
  // accepted.
  write("edge.obj", tri + "v 0 0 1.00001e7\nf 1 2 3\n");
  // One face of 100 000 corners (once quadratic to make triangles).
  std::string manyCorners;
  for (int i = 0; i < 100000; ++i) manyCorners.append("v ").append(std::to_string(i)) += " 1 0\n";
  manyCorners += "f";
  for (int i = 1; i <= 100000; ++i) manyCorners.append(" ") += std::to_string(i);
  write("corners.obj", manyCorners + "\n");
  // Opening a FIFO for reading waits until something opens it for writing, and nothing here does.
  // The file type has to be checked before such an open, or the run would hang instead of failing.
  ASSERT_EQ(::mkfifo((root_ / "fifo.obj").c_str(), 0600), 0);
  // says is a piece of the expected message, looked for anywhere in the line. The huge.obj entry
  // spells out the full wording with the limit, and the other coordinate cases check only the line
  // number and the start of the message.
  const struct {
    std::string args;
    const char* says;
  } cases[] = {
      {"--source '" + (root_ / "missing.obj").string() + "'", "no such file"},
      {"--source '" + (root_ / "fifo.obj").string() + "'", "not a regular file"},
      {"--source '" + (root_ / "huge.obj").string() + "'",
       "huge.obj': line 4: a vertex coordinate 1e39 is not a finite number within +-1e7"},
      {"--source '" + (root_ / "big.obj").string() + "'", "line 4: a vertex coordinate 3e38"},
      {"--source '" + (root_ / "nan.obj").string() + "'", "line 5: a vertex coordinate nan"},
      {"--source '" + (root_ / "uv.obj").string() + "'", "line 4: a texture coordinate -inf"},
      {"--source '" + (root_ / "edge.obj").string() + "'", "line 4: a vertex coordinate"},
      {"--source '" + (root_ / "corners.obj").string() + "'",
       "line 100001: a face of 100000 corners (at most 1024)"},
      {"--source '" + (root_ / "bad.obj").string() + "'", "not an OBJ mesh"},
      {"--source '" + (root_ / "hole.obj").string() + "'", "a vertex the file lacks"},
      {"--source '" + cube.string() + "' --set scatter.count=-1", "expected an integer in"},
      {"--set scatter.nosuch=1", "unknown parameter 'nosuch'"},
  };
  for (const auto& c : cases) {
    const fs::path out = root_ / "never.glb";
    // --quiet leaves stderr to the error line, so counting its line breaks is a fair check. The
    // checks in the loop are EXPECTs, so one failing case does not hide the rest.
    const RunResult r = run("--quiet" + kQuick + " scatter --out '" + out.string() + "' " + c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    // rfind with position 0 looks only at the start of the string, so this asks whether the line
    // begins with the prefix.
    EXPECT_EQ(r.err.rfind("geolume: error: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(out)) << c.args;
  }
}

// The limits themselves are inside: coordinates of +-1e7 and a face of 1024 corners are taken.
TEST_F(ScatterCli, SourceAtItsLimitsIsTaken) {
  std::string obj = "v -1e7 0 0\nv 1e7 0 0\n";
  // i runs from 2 to 1023 and adds 1022 vertices to the two above, which makes the 1024 that the
  // face lists.
  for (int i = 2; i < 1024; ++i) obj.append("v 0 ").append(std::to_string(i)) += " 0\n";
  obj += "f";
  for (int i = 1; i <= 1024; ++i) obj.append(" ") += std::to_string(i);
  const fs::path source = write("limits.obj", obj + "\n");
  const fs::path out = root_ / "limits.ply";
  const RunResult r = run("--quiet" + kQuick + " --set scatter.count=3 scatter --source '" +
                          source.string() + "' --out '" + out.string() + "'");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(out));
}

TEST_F(ScatterCli, ProgressLinesUnlessQuiet) {
  const fs::path out = root_ / "rocks.ply";
  // A delay of 0 lets a build as short as this one print its progress lines.
  const RunResult shown =
      run(kQuick + " scatter --out '" + out.string() + "'", "GEOLUME_PROGRESS_DELAY_MS=0");
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_NE(shown.err.find("scatter: rocks"), std::string::npos) << shown.err;
  EXPECT_TRUE(std::regex_search(shown.err, std::regex("scatter: done in [0-9.]+ s\n$")))
      << shown.err;
  // The delay stays 0, so only --quiet can be the reason that stderr is empty.
  const RunResult quiet = run("--quiet" + kQuick + " scatter --out '" + out.string() + "'",
                              "GEOLUME_PROGRESS_DELAY_MS=0");
  ASSERT_EQ(quiet.code, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

}  // namespace

namespace {

// The scatter is built inside a render, as a renderer asks for it: the close-up relief the
// render surface carries (render-only) lifts the instances, so they move with closeupHeight,
// which changes nothing else of the placement.
TEST_F(ScatterCli, InstancesFollowTheRenderOnlyCloseUpRelief) {
  // scatter.count=0 leaves only the automatic rocks. The string ends in a space because the first
  // run adds the command straight after it and the second one more --set.
  const std::string render = kQuick +
                             " --deterministic --set terrain.renderDetail=on"
                             " --set terrain.renderCell=10 --set scatter.count=0 ";
  const std::string a = (root_ / "a.ply").string(), b = (root_ / "b.ply").string();
  ASSERT_EQ(
      run(render + "scatter --out " + a + " --instances " + (root_ / "flat.json").string()).code,
      0);
  const RunResult r = run(render + "--set terrain.closeupHeight=50 scatter --out " + b +
                          " --instances " + (root_ / "relief.json").string());
  ASSERT_EQ(r.code, 0) << r.err;
  // Instances are compared pair by pair, which makes sense only while both lists have the same
  // length and order, so the lengths are checked first. More than half must differ in z by over
  // 0.01; not every rock has to move.
  EXPECT_EQ(python("import json\n"
                   "a = json.load(open('" +
                   (root_ / "flat.json").string() +
                   "'))['instances']\n"
                   "b = json.load(open('" +
                   (root_ / "relief.json").string() +
                   "'))['instances']\n"
                   "assert len(a) == len(b) > 20, (len(a), len(b))\n"
                   "moved = sum(1 for p, q in zip(a, b) if abs(p['position'][2] - "
                   "q['position'][2]) > 0.01)\n"
                   "print(moved > len(a) // 2)\n"),
            "True\n");
}

// --viewport writes the viewport's build: every 2nd instance at viewPercent 50, as 12-face boxes
// with viewBoxes on (faces counted by assimp).
TEST_F(ScatterCli, ViewportBuildIsThinnedAndBoxed) {
  const fs::path out = root_ / "view.ply";
  const RunResult r = run(kQuick +
                          " --set scatter.viewPercent=50 --set scatter.viewBoxes=on scatter "
                          "--viewport --out '" +
                          out.string() + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  std::smatch m;
  // The matches in m point into r.out, so they stay valid only as long as r does.
  ASSERT_TRUE(std::regex_search(r.out, m,
                                std::regex("\\+ (\\d+) automatic rocks\\. Viewport shows "
                                           "(\\d+)\\.")))
      << r.out;
  // No source is given, so the rock count is the whole placement.
  const long placed = std::stol(m[1]), shown = std::stol(m[2]);
  // Every 2nd instance counted from the first rounds up: of 5 placed, numbers 0, 2 and 4 are
  // shown, which is (5 + 1) / 2 = 3.
  EXPECT_EQ(shown, (placed + 1) / 2);
  // A box has six sides of two triangles each, so 3 shown instances make 36 faces.
  EXPECT_EQ(python("import json, subprocess\n"
                   "subprocess.run(['assimp', 'export', '" +
                   out.string() + "', '" + (root_ / "view.json").string() +
                   "', '-fassjson'], check=True, capture_output=True)\n"
                   "m = json.load(open('" +
                   (root_ / "view.json").string() +
                   "'))['meshes'][0]\n"
                   "print(len(m['faces']))\n"),
            std::to_string(12 * shown) + "\n");
  // An instances file cannot be asked for together with the viewport's build: the pair is refused
  // as bad input.
  EXPECT_EQ(run(kQuick + " scatter --viewport --out " + (root_ / "v.ply").string() +
                " --instances " + (root_ / "i.json").string())
                .code,
            2);
}

}  // namespace
