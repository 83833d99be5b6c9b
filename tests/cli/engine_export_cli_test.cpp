// End to end: what geolume export writes around the texture set. The manifest validates against
// docs/manifest.schema.json with Python's jsonschema and lists every file with the checksum
// hashlib computes and the layout PIL reads; GDAL reads the 16-bit PNG and the .r16 (through an
// ENVI header written here) and finds the codes the manifest's range decodes to within one code
// step of the float heights, which OpenEXR's reader takes from the .exr. --settings with the
// manifest makes the same files byte for byte; engine profiles pick their sizes and settings over
// a table of terrains; tiles share their borders and put back together give the untiled maps.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/cli/cli_run.h"

namespace {

using cli::readText;
using cli::RunResult;
using cli::fs::path;

// A quick terrain exporting at 1024 without the slow close-up relief.
const std::string kQuick = cli::kQuickExport + "--set terrain.closeupHeight=0 ";
// Height files only.
const std::string kHeightOnly =
    "--set terrain.exportColor=off --set terrain.exportRough=off --set terrain.exportLayers=off "
    "--set terrain.exportMasks=off --set terrain.exportNormal=off --set terrain.exportAO=off ";

// The float image of an EXR file's "Y" channel, rows top first.
struct ExrImage {
  int width = 0, height = 0;
  std::vector<float> y;
};

ExrImage readExr(const path& file) {
  Imf::InputFile in(file.c_str());
  const Imath::Box2i window = in.header().dataWindow();
  ExrImage image;
  image.width = window.max.x - window.min.x + 1;
  image.height = window.max.y - window.min.y + 1;
  image.y.resize(size_t(image.width) * size_t(image.height));
  Imf::FrameBuffer frame;
  char* base = reinterpret_cast<char*>(image.y.data()) -
               (size_t(window.min.y) * size_t(image.width) + size_t(window.min.x)) * sizeof(float);
  frame.insert("Y", Imf::Slice(Imf::FLOAT, base, sizeof(float), sizeof(float) * image.width));
  in.setFrameBuffer(frame);
  in.readPixels(window.min.y, window.max.y);
  return image;
}

// The EXR's heights as little-endian float32 beside it (name + ".f32"), for the Python checks.
void dumpExr(const path& file) {
  const ExrImage image = readExr(file);
  std::ofstream(file.string() + ".f32", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.y.data()), std::streamsize(image.y.size() * 4));
}

class EngineExportCli : public cli::TempFolderTest {
 protected:
  RunResult geolume(const std::string& args) {
    return cli::runGeolume(args, root_, {.env = "OMP_NUM_THREADS=2"});
  }
  std::string python(const std::string& code) {
    const auto [status, text] = cli::pythonIn(root_, code);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
  nlohmann::json manifest(const path& dir) {
    return nlohmann::json::parse(readText(dir / "Terrain_manifest.json"));
  }
};

// Python helpers every check below uses: GDAL reading a 16-bit PNG and an .r16 through an ENVI
// header, and the manifest's entries by path.
const std::string kPythonHelpers = R"(
import hashlib, json, os, sys
import numpy as np
from osgeo import gdal
from PIL import Image
gdal.UseExceptions()

def gdal_array(p):
    ds = gdal.Open(p)
    a = ds.GetRasterBand(1).ReadAsArray()
    return a, (float(a.min()), float(a.max()))

def r16_array(p, w, h):
    with open(p[:-4] + '.hdr', 'w') as f:
        f.write('ENVI\nsamples = %d\nlines = %d\nbands = 1\nheader offset = 0\n'
                'file type = ENVI Standard\ndata type = 12\ninterleave = bsq\nbyte order = 0\n'
                % (w, h))
    return gdal_array(p)

def exr_array(p, w, h):
    return np.fromfile(p + '.f32', dtype='<f4').reshape(h, w)

def codes_of(heights, lo, rng):
    x = np.clip((heights.astype(np.float32) - np.float32(lo)) / np.float32(rng), 0, 1)
    return np.floor(x * np.float32(65535) + np.float32(0.5)).astype(np.uint16)
)";

TEST_F(EngineExportCli, ManifestDescribesEveryFileAsIndependentReadersSeeIt) {
  const path out = root_ / "out";
  const RunResult r = geolume(kQuick + "export " + out.string() + " --exr --unit-scale 0.5");
  ASSERT_EQ(r.code, 0) << r.err;
  dumpExr(out / "Terrain_height.exr");
  const std::string report = python(kPythonHelpers + R"(
import jsonschema
d = ')" + out.string() + R"('
schema = json.load(open(')" GEOLUME_SOURCE_DIR R"(/docs/manifest.schema.json'))
m = json.load(open(d + '/Terrain_manifest.json'))
jsonschema.Draft202012Validator.check_schema(schema)
jsonschema.Draft202012Validator(schema).validate(m)
listed = [f['path'] for f in m['files']]
on_disk = sorted(n for n in os.listdir(d) if not n.endswith(('manifest.json', '.f32')))
assert sorted(listed) == on_disk, (listed, on_disk)
for f in m['files']:
    p = d + '/' + f['path']
    assert hashlib.sha256(open(p, 'rb').read()).hexdigest() == f['sha256'], p
    assert os.path.getsize(p) == f['bytes'], p
    if f['format'] == 'png':
        im = Image.open(p)
        assert im.size == (f['width'], f['height']), p
        assert len(im.getbands()) == f['channels'], (p, im.mode)
        assert (im.mode.startswith('I') and f['bitDepth'] == 16) or f['bitDepth'] == 8, p
assert m['scene']['sizeMetres'] == 500.0 and m['scene']['unitScaleMetres'] == 0.5
roles = {f['role']: f for f in m['files']}
assert roles['color']['colourSpace'] == 'sRGB' and roles['normal']['normalConvention']['green'] == '+Y'
assert roles['normal_detail']['meshGrid'] == 40 and 'own mesh' in roles['normal_detail']['use']
assert 'flat plane' in roles['normal']['use']
hf = m['heightField']
assert abs(hf['rangeMetres'] - 0.5 * hf['range']) < 1e-9 and hf['samples'] == 1024
assert abs(hf['texelSize'] - 1000.0 / 1023) < 1e-9
png, png_mm = gdal_array(d + '/Terrain_height_16bit.png')
raw, raw_mm = r16_array(d + '/Terrain_height_1024.r16', 1024, 1024)
assert png_mm == (0.0, 65535.0) and raw_mm == (0.0, 65535.0), (png_mm, raw_mm)
assert (png == raw).all()
exr = exr_array(d + '/Terrain_height.exr', 1024, 1024)
lo, hi, rng = hf['hmin'], hf['hmax'], hf['range']
assert float(exr.min()) == lo and float(exr.max()) == hi, (exr.min(), exr.max(), lo, hi)
decoded = lo + png.astype(np.float64) / 65535 * rng
assert np.abs(decoded - exr).max() <= rng / 65535, np.abs(decoded - exr).max()
assert (codes_of(exr, lo, rng) == png).all(), 'the EXR is not the field the codes were made from'
info = open(d + '/Terrain_height_info.txt').read().split('\n')[3].split()
assert abs(float(info[3].rstrip(',')) - lo) < 1e-4 and abs(float(info[7]) - hi) < 1e-4, info
for key in ('hmin', 'hmax', 'range', 'texelSize'):
    assert roles['height16'][key] == hf[key] == roles['height_float'][key], key
print('ok', len(listed))
)");
  EXPECT_EQ(report, "ok 24\n");

  // Without extra files the manifest takes the range of the field the export built: the same.
  const path plain = root_ / "plain";
  ASSERT_EQ(geolume(kQuick + "export " + plain.string() + " --unit-scale 0.5").code, 0);
  EXPECT_EQ(manifest(plain)["heightField"], manifest(out)["heightField"]);
}

// The detail normal map is the normal of the height field less the mesh's own surface (its grid
// vertices, bilinear between them). On a viewport grid of 1025 the export refines nothing, so
// without close-up relief the field is that surface: the map is flat (128, 128, 255) within one
// code while normal.png is not. On a 40 grid with close-up relief, numpy recomputes the map from
// the EXR heights and the dumped grid within one code, and it tilts less than the whole normal.
// PIL reads the maps.
TEST_F(EngineExportCli, DetailNormalIsTheReliefTheMeshLacks) {
  const std::string terrain = kQuick + kHeightOnly +
                              "--deterministic --set terrain.exportHeight=off "
                              "--set terrain.exportNormal=on ";
  const path flat = root_ / "flat", relief = root_ / "relief";
  ASSERT_EQ(geolume(terrain + "--set terrain.resolution=1025 export " + flat.string()).code, 0);
  const std::string closeup = terrain + "--set terrain.closeupHeight=6 ";
  ASSERT_EQ(geolume(closeup + "export " + relief.string() + " --exr").code, 0);
  ASSERT_EQ(geolume(closeup + "solve --dump " + (root_ / "dump").string()).code, 0);
  dumpExr(relief / "Terrain_height.exr");
  const std::string report = python(kPythonHelpers + R"(
def rgb(p):
    return np.asarray(Image.open(p).convert('RGB'), dtype=np.int64)
def tilt(a):
    n = a / 255.0 * 2 - 1
    return np.degrees(np.arccos(np.clip(n[..., 2] / np.linalg.norm(n, axis=2), -1, 1))).mean()
d = rgb('flat/Terrain_normal_detail.png')
assert d.shape == (1024, 1024, 3)
assert np.abs(d - np.array([128, 128, 255])).max() <= 1, np.abs(d - [128, 128, 255]).max()
assert np.abs(rgb('flat/Terrain_normal.png') - np.array([128, 128, 255])).max() > 10

g, N, size = 1024, 40, 1000.0
field = exr_array('relief/Terrain_height.exr', g, g)[::-1].astype(np.float64)  # row 0 = -Y
mesh = np.fromfile('dump/height.f32', dtype='<f4').reshape(N, N) * size / (N - 1)
x = np.arange(g) * (N - 1) / (g - 1)
x0 = np.minimum(x.astype(int), N - 2); fx = x - x0
rows = mesh[:, x0] * (1 - fx) + mesh[:, x0 + 1] * fx
surface = rows[x0, :] * (1 - fx)[:, None] + rows[x0 + 1, :] * fx[:, None]
e = field - surface
texel = size / (g - 1)
p = np.pad(e, 1, mode='edge')
dx = (p[1:-1, 2:] - p[1:-1, :-2]) / (2 * texel)
dy = (p[2:, 1:-1] - p[:-2, 1:-1]) / (2 * texel)
t = np.sqrt(dx * dx + dy * dy + 1)
byte = lambda v: np.floor(np.clip(v, 0, 1) * 255 + 0.5)
want = np.stack([byte(0.5 - 0.5 * dx / t), byte(0.5 - 0.5 * dy / t), byte(0.5 + 0.5 / t)], 2)[::-1]
got = rgb('relief/Terrain_normal_detail.png')
assert np.abs(got - want).max() <= 1, np.abs(got - want).max()
whole = rgb('relief/Terrain_normal.png')
print('detail tilts less', tilt(got) < tilt(whole), 'not flat', np.abs(got - want).max() <= 1 and tilt(got) > 0.5)
)");
  EXPECT_EQ(report, "detail tilts less True not flat True\n");
}

// --json gives the outcome as one object: the report, and the files written, which are the
// folder's files.
TEST_F(EngineExportCli, JsonOutcomeListsTheFilesOnDisk) {
  const path out = root_ / "out";
  const RunResult r = geolume(kQuick + kHeightOnly + "export " + out.string() + " --json --exr");
  ASSERT_EQ(r.code, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["result"], "OK");
  EXPECT_EQ(j["exitCode"], 0);
  EXPECT_EQ(j["failures"], nlohmann::json::array());
  EXPECT_EQ(j["report"].get<std::string>().rfind("OK 3 files, 1024x1024 in ", 0), 0u);
  std::vector<std::string> names;
  for (const auto& f : j["files"]) names.push_back(path(f.get<std::string>()).filename());
  EXPECT_EQ(names.back(), "Terrain_manifest.json");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, cli::sortedNames(out));
  EXPECT_EQ(names.size(), 5u);  // .r16, 16-bit PNG, info, EXR, manifest

  const RunResult bad = geolume(kQuick + "export \"\" --json");
  EXPECT_EQ(bad.code, 2);
  const nlohmann::json e = nlohmann::json::parse(bad.out);
  EXPECT_EQ(e["result"], "ERROR");
  EXPECT_EQ(e["report"], "ERROR: no folder");
  EXPECT_EQ(e["files"], nlohmann::json::array());
}

TEST_F(EngineExportCli, SettingsFromTheManifestMakeTheSameBytes) {
  const std::string scene = kQuick +
                            "--set terrain.seed=7 --set terrain.type=1 "
                            "--set material.snowLine=0.6 --river \"-400,-300;0,50;400,300\" "
                            "--threads 1 ";
  const path first = root_ / "first", second = root_ / "second";
  ASSERT_EQ(geolume(scene + "export " + first.string() + " --exr").code, 0);
  const RunResult again =
      geolume("--threads 1 --settings " + (first / "Terrain_manifest.json").string() + " export " +
              second.string() + " --exr");
  ASSERT_EQ(again.code, 0) << again.err;
  std::vector<std::string> names = cli::sortedNames(first);
  ASSERT_EQ(names, cli::sortedNames(second));
  for (const std::string& n : names) {
    if (n == "Terrain_manifest.json") continue;
    EXPECT_TRUE(readText(first / n) == readText(second / n)) << n << " differs";
  }
  nlohmann::json a = manifest(first), b = manifest(second);
  for (nlohmann::json* m : {&a, &b}) {
    m->erase("created");
    m->erase("exportSeconds");
    (*m)["status"].erase("solveMs");
    (*m)["status"].erase("renderMs");
  }
  EXPECT_EQ(a, b);
  EXPECT_EQ(a["scene"]["river"], "-400,-300;0,50;400,300");
  EXPECT_EQ(a["material"]["snowLine"], 0.6);

  // A plain object works the same way, and --set after it wins.
  std::ofstream(root_ / "plain.json") << R"({"terrain": {"seed": 7, "type": 1, "resolution": 40}})";
  const RunResult plain = geolume("--settings " + (root_ / "plain.json").string() +
                                  " --set terrain.seed=9 status --json");
  const RunResult direct = geolume(
      "--set terrain.seed=9 --set terrain.type=1 "
      "--set terrain.resolution=40 status --json");
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(nlohmann::json::parse(plain.out)["solveKey"],
            nlohmann::json::parse(direct.out)["solveKey"]);
}

// Reproducible droplets on all threads (a grid large enough for a thread team): the manifest
// records the mode, and its replay on one thread, without --deterministic, makes the same files.
TEST_F(EngineExportCli, ADeterministicExportReplaysOnOneThread) {
  const std::string scene =
      "--set terrain.resolution=160 --set terrain.erosionIters=10 --set terrain.droplets=40 "
      "--set terrain.thermalIters=5 --set terrain.detailErosion=0 --set terrain.useGPU=off "
      "--set terrain.exportRes=0 --set terrain.closeupHeight=0 ";
  const path first = root_ / "all-threads", second = root_ / "one-thread";
  ASSERT_EQ(geolume("--deterministic " + scene + "export " + first.string()).code, 0);
  EXPECT_EQ(manifest(first)["status"]["deterministic"], true);
  const RunResult again =
      geolume("--threads 1 --settings " + (first / "Terrain_manifest.json").string() + " export " +
              second.string());
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(manifest(second)["status"]["deterministic"], true);
  EXPECT_EQ(manifest(second)["status"]["solveKey"], manifest(first)["status"]["solveKey"]);
  const std::vector<std::string> names = cli::sortedNames(first);
  ASSERT_EQ(names, cli::sortedNames(second));
  for (const std::string& n : names)
    if (n != "Terrain_manifest.json")
      EXPECT_TRUE(readText(first / n) == readText(second / n)) << n << " differs";
}

// The manifest records the export's options and the node name; --settings replays them (the same
// file names, the same listing), and an option given on the command line wins.
TEST_F(EngineExportCli, ReplayWritesTheSameFilesAndTheCommandLineWins) {
  const path first = root_ / "first", second = root_ / "second", third = root_ / "third";
  const RunResult r = geolume(kQuick + kHeightOnly + "--name Ridge export " + first.string() +
                              " --exr --profile unity --tiles 2 --unit-scale 0.5");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string recorded = (first / "Ridge_manifest.json").string();
  const RunResult again = geolume("--settings " + recorded + " export " + second.string());
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(cli::sortedNames(first), cli::sortedNames(second));
  // The program's listing names the same files, each in its own folder.
  auto listing = [](const std::string& out, const path& dir) {
    std::string own = out.substr(out.find(" files written:\n"));
    for (size_t at; (at = own.find(dir.string() + "/")) != std::string::npos;)
      own.erase(at, dir.string().size() + 1);
    return own;
  };
  EXPECT_EQ(listing(r.out, first), listing(again.out, second));
  const nlohmann::json a = nlohmann::json::parse(readText(recorded));
  const nlohmann::json b = nlohmann::json::parse(readText(second / "Ridge_manifest.json"));
  EXPECT_EQ(a["export"], b["export"]);
  EXPECT_EQ(a["export"], nlohmann::json::parse(
                             R"({"exr": true, "profile": "unity", "tiles": 2, "unitScale": 0.5})"));
  EXPECT_EQ(b["scene"]["unitScaleMetres"], 0.5);

  const RunResult mine = geolume("--settings " + recorded + " --name Other export " +
                                 third.string() + " --unit-scale 2 --tiles 3");
  ASSERT_EQ(mine.code, 0) << mine.err;
  const nlohmann::json c = nlohmann::json::parse(readText(third / "Other_manifest.json"));
  EXPECT_EQ(c["export"], nlohmann::json::parse(
                             R"({"exr": true, "profile": "unity", "tiles": 3, "unitScale": 2})"));
  EXPECT_EQ(c["scene"]["name"], "Other");
  EXPECT_TRUE(cli::fs::exists(third / "Other_height_x2_y2.r16"));
}

TEST_F(EngineExportCli, BadSettingsFilesExitTwoWithOneLine) {
  const struct {
    const char* name;
    const char* text;  // null: no such file
    const char* says;
  } cases[] = {
      {"missing.json", nullptr, "cannot be read"},
      {"text.json", "not json", "not a JSON object"},
      {"array.json", "[1, 2]", "not a JSON object"},
      {"group.json", R"({"terrain": 5})", "\"terrain\" is not an object"},
      {"value.json", R"({"terrain": {"seed": {"a": 1}}})", "terrain.seed has a value"},
      {"unknown.json", R"({"terrain": {"nosuch": 1}})", "unknown parameter 'nosuch'"},
      {"range.json", R"({"terrain": {"resolution": 99999}})", "terrain.resolution"},
      {"profile.json", R"({"export": {"profile": "nosuch"}})", "export.profile"},
      {"tiles.json", R"({"export": {"tiles": 99}})", "export.tiles"},
      {"scale.json", R"({"export": {"unitScale": -1}})", "export.unitScale"},
      {"exr.json", R"({"export": {"exr": "yes"}})", "export.exr"},
      {"export.json", R"({"export": [1]})", "\"export\" is not an object"},
      {"name.json", R"({"scene": {"name": "a\u0001b"}})", "scene.name"},
      {"empty-name.json", R"({"scene": {"name": ""}})", "scene.name"},
  };
  for (const auto& c : cases) {
    if (c.text) std::ofstream(root_ / c.name) << c.text;
    const RunResult r = geolume("--settings " + (root_ / c.name).string() + " status");
    EXPECT_EQ(r.code, 2) << c.name;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(EngineExportCli, ProfilesPickTheImporterSizeAndSettingsOverTerrains) {
  const struct {
    const char* profile;
    std::string args;
    int side;
  } cases[] = {
      {"unreal", "", 1009},
      {"unreal", "--set terrain.exportRes=1 ", 2017},
      // Lower than 0: a deep river through an island.
      {"unreal", "--set terrain.island=1 --set terrain.riverDepth=200 --river \"-500,0;500,0\" ",
       1009},
      // Taller than Unreal's default 512 m: a kilometre of relief in metres.
      {"unreal", "--set terrain.height=2000 ", 1009},
      {"unity", "", 1025},
      {"unity", "--set terrain.size=4000 --set terrain.featureSize=2400 ", 1025},
      {"unity", "--set terrain.island=1 --set terrain.riverDepth=200 --river \"-500,0;500,0\" ",
       1025},
      {"generic", "", 1025},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.args);
    const path out = root_ / "out";
    cli::fs::remove_all(out);
    const RunResult r = geolume(kQuick + kHeightOnly + c.args + "export " + out.string() +
                                " --profile " + c.profile);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string base =
        std::string("Terrain_") + c.profile + "_height_" + std::to_string(c.side);
    if (cli::fs::exists(out / (base + ".exr"))) dumpExr(out / (base + ".exr"));
    const std::string report = python(kPythonHelpers + R"(
d = ')" + out.string() + R"('
m = json.load(open(d + '/Terrain_manifest.json'))
p = m['profile']; s = p['importSettings']; side = )" +
                                      std::to_string(c.side) + R"(
assert p['side'] == side, p['side']
files = [f for f in m['files'] if f.get('profile') == p['name']]
assert files, 'no profile files'
size_m = m['scene']['sizeMetres']
# One scene unit is one metre unless --unit-scale says otherwise.
assert m['scene']['unitScaleMetres'] == 1.0 and size_m == m['terrain']['size'], size_m
g = m['heightField']['samples']
full, _ = gdal_array(d + '/Terrain_height_16bit.png')
hf = m['heightField']
for f in files:
    assert f['width'] == side and f['height'] == side, f
    if f['format'] == 'png':
        codes, mm = gdal_array(d + '/' + f['path'])
    elif f['format'] == 'r16':
        codes, mm = r16_array(d + '/' + f['path'], side, side)
    else:
        h = exr_array(d + '/' + f['path'], side, side)
        assert float(h.min()) == f['hmin'] and float(h.max()) == f['hmax']
        continue
    assert codes.shape == (side, side) and mm == (0.0, 65535.0), (codes.shape, mm)
    # Grid-corner samples: the corners are the export's corners.
    for (a, b), (c, e) in zip([(0, 0), (0, -1), (-1, 0), (-1, -1)], [(0, 0), (0, -1), (-1, 0), (-1, -1)]):
        mine = f['hmin'] + codes[a, b] / 65535.0 * f['range']
        theirs = hf['hmin'] + full[c, e] / 65535.0 * hf['range']
        assert abs(mine - theirs) <= (f['range'] + hf['range']) / 65535.0, (mine, theirs)
f = files[0]
lo_cm, hi_cm, rng_cm = f['hminMetres'] * 100, f['hmaxMetres'] * 100, f['rangeMetres'] * 100
if p['name'] == 'unreal':
    z, loc = s['zScale']['value'], s['locationZ']['value']
    step = z / 128.0
    assert abs(loc + (0 - 32768) * step - lo_cm) < 1e-6 * max(1, abs(lo_cm)), (loc, lo_cm)
    assert abs(loc + (65535 - 32768) * step - hi_cm) < 1e-6 * max(1, abs(hi_cm)), (loc, hi_cm)
    assert abs(s['xScale']['value'] - size_m * 100 / (side - 1)) < 1e-9
    assert s['landscapeSize']['value'] == side
    print('unreal', 'tall' if z > 100 else 'normal', 'below0' if lo_cm < 0 else 'above0')
elif p['name'] == 'unity':
    assert s['resolution']['value'] == side and s['byteOrder']['value'] == 'Windows'
    assert s['terrainWidth']['value'] == size_m == s['terrainLength']['value']
    assert abs(s['terrainHeight']['value'] - f['rangeMetres']) < 1e-9
    assert abs(s['positionY']['value'] - f['hminMetres']) < 1e-9
    print('unity', 'below0' if f['hmin'] < 0 else 'above0')
else:
    assert sorted(x['format'] for x in files) == ['exr', 'png', 'r16']
    print('generic')
)");
    EXPECT_NE(report.find(c.profile), std::string::npos) << report;
    if (c.args.find("riverDepth") != std::string::npos) {
      EXPECT_NE(report.find("below0"), std::string::npos) << report;
    }
    if (c.args.find("height=2000") != std::string::npos) {
      EXPECT_NE(report.find("tall"), std::string::npos) << report;
    }
  }
}

TEST_F(EngineExportCli, TilesShareBordersOneRangeAndReassembleToTheExport) {
  const path out = root_ / "out";
  const RunResult r = geolume(kQuick +
                              "--set terrain.exportColor=off --set terrain.exportLayers=off "
                              "export " +
                              out.string() + " --tiles 3 --exr");
  ASSERT_EQ(r.code, 0) << r.err;
  // The EXR tiles are blocks of the untiled EXR.
  const ExrImage whole = readExr(out / "Terrain_height.exr");
  const nlohmann::json m = manifest(out);
  int exrTiles = 0;
  for (const nlohmann::json& f : m["files"]) {
    if (!f.contains("tile") || f["format"] != "exr") continue;
    const ExrImage tile = readExr(out / f["path"].get<std::string>());
    const int x0 = f["tile"]["offsetX"], y0 = f["tile"]["offsetY"];
    ASSERT_EQ(tile.width, f["width"].get<int>());
    for (int y = 0; y < tile.height; ++y)
      for (int x = 0; x < tile.width; ++x)
        ASSERT_EQ(tile.y[size_t(y) * tile.width + x],
                  whole.y[size_t(y0 + y) * whole.width + x0 + x]);
    ++exrTiles;
  }
  EXPECT_EQ(exrTiles, 9);
  const std::string report = python(kPythonHelpers + R"(
d = ')" + out.string() + R"('
m = json.load(open(d + '/Terrain_manifest.json'))
assert m['tiles']['count'] == 3
untiled = {f['role']: f for f in m['files'] if 'tile' not in f and f['format'] == 'png'}
tiles = [f for f in m['files'] if 'tile' in f and f['format'] == 'png']
checked = 0
for role, base in untiled.items():
    mine = [f for f in tiles if f['role'] == role]
    if not mine:
        continue
    want, _ = gdal_array(d + '/' + base['path'])
    got = np.full(want.shape, -1, dtype=np.int64)
    for f in mine:
        a, _ = gdal_array(d + '/' + f['path'])
        x0, y0 = f['tile']['offsetX'], f['tile']['offsetY']
        block = got[y0:y0 + a.shape[0], x0:x0 + a.shape[1]]
        seen = block >= 0
        assert (block[seen] == a[seen]).all(), ('borders differ', f['path'])
        block[:] = a
        if role == 'height16':
            assert f['hmin'] == base['hmin'] and f['range'] == base['range'], f['path']
            raw, _ = r16_array(d + '/' + f['path'].replace('height_16bit', 'height')[:-4] + '.r16',
                               a.shape[1], a.shape[0])
            assert (raw == a).all(), f['path']
    assert (got == want).all(), ('reassembled differs', role)
    xs = sorted({f['tile']['offsetX'] for f in mine})
    assert len(mine) == 9 and len(xs) == 3 and xs[0] == 0, (role, xs)
    checked += 1
print('ok', checked)
)");
  // height16 plus roughness, nine terrain masks, detail height and AO.
  EXPECT_EQ(report, "ok 13\n");
}

}  // namespace
