// Hostile image maps through geolume: files declaring more pixels than a map may take or than
// their bytes could hold are refused from their header with one line saying which limit, before
// any pixel memory is taken (peak RSS of the refused runs under 64 MiB); a file cut short inside
// its image data passes the header and decodes only the rows it holds; FIFOs and devices are
// refused without waiting, also when a saved scene names one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/cli/cli_run.h"

namespace {

using cli::fs::path;

class ImageMapInput : public cli::TempFolderTest {
 protected:
  void SetUp() override {
    // The fixtures, made with Python's zlib alone: a PNG of width x height, colour type and
    // depth whose IDAT holds the given compressed bytes (empty: none).
    const auto [status, text] = cli::pythonIn(root_, R"(
import os, struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
def png(name, w, h, ctype, depth, idat):
    with open(name, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, ctype, 0, 0, 0)))
        f.write(chunk(b'IDAT', idat) + chunk(b'IEND', b''))
png('rgb32768.png', 32768, 32768, 2, 8, b'')
png('rgba16_32768.png', 32768, 32768, 6, 16, b'')
png('grey32768.png', 32768, 32768, 0, 8, b'')
png('rgba16_16384.png', 16384, 16384, 6, 16, b'')
png('grey16384.png', 16384, 16384, 0, 8, b'')
# A valid 32768 x 32768 grey image: every row filter byte 0 and zero samples.
z = zlib.compressobj(1)
row = bytes(32769)
valid = b''.join(z.compress(row) for _ in range(32768)) + z.flush()
png('valid32768.png', 32768, 32768, 0, 8, valid)
# 16384 x 16384 RGB whose data stops after 64 rows of noise: within the size limit and long
# enough for its declared size, so only the decode finds it cut short.
rows = b''.join(b'\0' + os.urandom(16384 * 3) for _ in range(64))
png('cut16384.png', 16384, 16384, 2, 8, zlib.compress(rows, 1))
os.mkfifo('fifo.png')
print(os.path.getsize('rgb32768.png'))
)");
    ASSERT_EQ(status, 0) << text;
    ASSERT_EQ(text, "57\n");
  }

  // Runs geolume in root_ and returns its result with the peak resident memory in MiB.
  std::pair<cli::RunResult, double> measured(const std::string& args) {
    const cli::RunResult r = cli::runGeolume(
        args, root_,
        {.env = "/usr/bin/time -f %M -o '" + (root_ / "rss.txt").string() + "'", .cwd = root_});
    // time(1) puts "Command exited with non-zero status N" before the figure.
    std::string text = cli::readText(root_ / "rss.txt");
    text.erase(0, text.find_last_of('\n', text.size() - 2) + 1);
    return {r, std::stod(text) / 1024.0};
  }
};

const std::string kQuick = cli::kQuickExport;

TEST_F(ImageMapInput, OversizedAndForeignMapsAreRefusedFromTheirHeader) {
  const struct {
    const char* file;
    const char* says;
  } cases[] = {
      {"rgb32768.png", "it declares 32768 x 32768 pixels: more than 16384 a side"},
      {"rgba16_32768.png", "it declares 32768 x 32768 pixels: more than 16384 a side"},
      {"grey32768.png", "it declares 32768 x 32768 pixels: more than 16384 a side"},
      {"valid32768.png", "it declares 32768 x 32768 pixels: more than 16384 a side"},
      {"rgba16_16384.png",
       "it declares 16384 x 16384 pixels, 2048 MiB at its depth: more than the 1024 MiB"},
      {"grey16384.png", "it is cut short: 16384 x 16384 pixels cannot be held in 57 bytes"},
      {"fifo.png", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {".", "it is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto [r, mib] = measured(kQuick + "--set material.grassMap=" + c.file + " shade 0.5 0.5");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("--set material.grassMap: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_LT(mib, 64.0);
    std::printf("%s refused, peak %.1f MiB\n", c.file, mib);
  }
}

TEST_F(ImageMapInput, AFileCutShortDecodesOnlyTheRowsItHolds) {
  // The header passes; the shading decodes 64 rows (9 MiB of samples), fails and shades the
  // slot black instead of taking the 768 MiB the header declares.
  const std::string maps =
      "--set material.grassMap=cut16384.png --set material.rockMap=cut16384.png "
      "--set material.sandMap=cut16384.png --set material.snowMap=cut16384.png "
      "--set material.riverbedMap=cut16384.png --set material.detailColor=0 ";
  const auto [r, mib] = measured(kQuick + maps + "shade 0.5 0.5");
  ASSERT_EQ(r.code, 0) << r.err;
  const nlohmann::json c = nlohmann::json::parse(r.out);
  EXPECT_LT(c["r"].get<double>(), 0.01) << r.out;  // black layers (0.48 without the maps)
  EXPECT_LT(mib, 64.0);
  std::printf("cut short, peak %.1f MiB\n", mib);
}

TEST_F(ImageMapInput, ASceneNamingAFifoDoesNotWait) {
  // A scene saved with a real map whose file is then replaced by a FIFO.
  std::ofstream(root_ / "grey.py")
      << "from PIL import Image\nImage.new('L', (4, 4), 128).save('g.png')\n";
  ASSERT_EQ(cli::shellIn(root_, "/usr/bin/python3 grey.py").first, 0);
  const cli::RunResult saved = cli::runGeolume(
      kQuick + "--set material.grassMap=g.png --save s.scene material", root_, {.cwd = root_});
  ASSERT_EQ(saved.code, 0) << saved.err;
  cli::fs::remove(root_ / "g.png");
  ASSERT_EQ(::mkfifo((root_ / "g.png").c_str(), 0600), 0);
  const cli::RunResult r =
      cli::runGeolume("--scene s.scene shade 0.5 0.5", root_, {.env = "timeout 60", .cwd = root_});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NO_THROW(nlohmann::json::parse(r.out)) << r.out;
}

}  // namespace
