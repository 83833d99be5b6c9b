// The export's file formats byte by byte. PNG files are taken apart here with zlib alone (chunks
// and their CRCs, the IHDR fields, the inflated and unfiltered rows), independent of libpng and
// of the writer: 16-bit samples big-endian, BGR buffers stored as RGB, no alpha, no interlace,
// rows top first, the same pixels whatever the row filter, the deflate library and however many
// deflate bands the image needs. Raw height files are little-endian without a header, text files
// end lines in CR LF, and a file that cannot be written leaves nothing behind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <tuple>

#include "io/image_files.h"
#include "tests/io/io_test.h"

namespace {

using namespace iotest;
using geolume::io::writePng;

struct DecodedPng {
  uint32_t width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = -1;
  std::vector<std::string> chunks;  // chunk types in file order
  std::vector<uint8_t> pixels;      // unfiltered rows, top first
  std::string error;
};

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

int paethOf(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

DecodedPng decodePng(const std::string& file) {
  DecodedPng d;
  const auto* p = reinterpret_cast<const uint8_t*>(file.data());
  static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (file.size() < 8 || std::memcmp(p, kSignature, 8) != 0) {
    d.error = "no PNG signature";
    return d;
  }
  std::vector<uint8_t> idat;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = be32(p + at);
    if (at + 12 + length > file.size()) {
      d.error = "chunk past the end";
      return d;
    }
    const std::string type(reinterpret_cast<const char*>(p + at + 4), 4);
    const uint32_t crc = uint32_t(crc32(0L, p + at + 4, 4 + length));
    if (crc != be32(p + at + 8 + length)) d.error = "bad CRC in " + type;
    d.chunks.push_back(type);
    const uint8_t* data = p + at + 8;
    if (type == "IHDR") {
      d.width = be32(data);
      d.height = be32(data + 4);
      d.depth = data[8];
      d.colourType = data[9];
      d.interlace = data[12];
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data, data + length);
    }
    at += 12 + length;
  }
  const int channels = d.colourType == 0 ? 1 : d.colourType == 2 ? 3 : 4;
  const size_t bpp = size_t(channels) * d.depth / 8;
  const size_t stride = bpp * d.width;
  std::vector<uint8_t> raw((stride + 1) * d.height);
  uLongf got = raw.size();
  if (uncompress(raw.data(), &got, idat.data(), idat.size()) != Z_OK || got != raw.size()) {
    d.error = "image data does not inflate to the image's size";
    return d;
  }
  d.pixels.resize(stride * d.height);
  for (uint32_t y = 0; y < d.height; ++y) {
    const uint8_t f = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    uint8_t* out = &d.pixels[y * stride];
    const uint8_t* up = y > 0 ? out - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= bpp ? out[i - bpp] : 0, b = up ? up[i] : 0,
                c = i >= bpp && up ? up[i - bpp] : 0;
      const int pred = f == 0   ? 0
                       : f == 1 ? a
                       : f == 2 ? b
                       : f == 3 ? (a + b) / 2
                                : paethOf(a, b, c);
      out[i] = uint8_t(in[i] + pred);
    }
  }
  return d;
}

class ImageFiles : public ::testing::Test {
 protected:
  TempFolder tmp_{"image-files"};
  const fs::path root_ = tmp_.path();
};

TEST_F(ImageFiles, PngLayouts) {
  const struct {
    const char* name;
    int width, height, channels, bits;
    std::vector<uint8_t> buffer;
    int depth, colourType;
    std::vector<uint8_t> fileSamples;  // as the file stores them, rows top first
  } cases[] = {
      {"grey8", 2, 2, 1, 8, {0, 10, 200, 255}, 8, 0, {0, 10, 200, 255}},
      {"grey16", 2, 1, 1, 16, {0x01, 0x02, 0xFF, 0xFE}, 16, 0, {0x01, 0x02, 0xFF, 0xFE}},
      {"bgr", 2, 1, 3, 8, {10, 20, 30, 1, 2, 3}, 8, 2, {30, 20, 10, 3, 2, 1}},
  };
  for (const auto& c : cases) {
    const fs::path file = root_ / (std::string(c.name) + ".png");
    std::string error;
    ASSERT_TRUE(
        writePng(file.string(), c.width, c.height, c.channels, c.bits, c.buffer.data(), &error))
        << error;
    const DecodedPng d = decodePng(readText(file));
    ASSERT_EQ(d.error, "") << c.name;
    EXPECT_EQ(d.width, uint32_t(c.width));
    EXPECT_EQ(d.height, uint32_t(c.height));
    EXPECT_EQ(d.depth, c.depth) << c.name;
    EXPECT_EQ(d.colourType, c.colourType) << c.name;  // grey or RGB: no alpha
    EXPECT_EQ(d.interlace, 0) << c.name;
    EXPECT_EQ(d.chunks.front(), "IHDR");
    EXPECT_EQ(d.chunks.back(), "IEND");
    for (const std::string& t : d.chunks) EXPECT_NE(t, "tRNS") << c.name;
    EXPECT_EQ(d.pixels, c.fileSamples) << c.name;
  }
}

TEST_F(ImageFiles, EveryFilterAndBandCountGivesThePixelsBack) {
  // 500 x 1200 grey (two deflate bands of 1048 rows), 300 x 700 BGR and 1000 x 600 BGR (four
  // bands of 174 rows), with noise and ramps.
  const struct {
    int width, height, channels;
  } sizes[] = {{500, 1200, 1}, {300, 700, 3}, {1000, 600, 3}, {1, 1, 1}};
  const PngFilters filters[] = {PngFilters::kNone, PngFilters::kSub, PngFilters::kUp,
                                PngFilters::kPaeth, PngFilters::kAdaptive};
  for (const auto& s : sizes) {
    std::vector<uint8_t> buffer(size_t(s.width) * s.height * s.channels);
    uint32_t state = 12345;
    for (size_t i = 0; i < buffer.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      buffer[i] = i % 3 == 0 ? uint8_t(state >> 24) : uint8_t(i / 7);
    }
    std::vector<uint8_t> want = buffer;
    if (s.channels == 3)
      for (size_t i = 0; i < want.size(); i += 3) std::swap(want[i], want[i + 2]);
    // Every filter at level 1, every kind of level with the adaptive filter, through zlib and
    // through libdeflate.
    std::vector<PngEncoding> encodings;
    for (PngDeflater d : {PngDeflater::kZlib, PngDeflater::kLibdeflate}) {
      for (PngFilters f : filters) encodings.push_back({1, f, false, d});
      for (int level : {0, 6, 9}) encodings.push_back({level, PngFilters::kAdaptive, false, d});
    }
    for (const PngEncoding& e : encodings) {
      const fs::path file = root_ / "round.png";
      std::string error;
      ASSERT_TRUE(
          writePng(file.string(), s.width, s.height, s.channels, 8, buffer.data(), &error, e))
          << error;
      const DecodedPng d = decodePng(readText(file));
      const std::string what = std::to_string(s.width) + " level " + std::to_string(e.level) +
                               " filter " + std::to_string(int(e.filters)) + " deflater " +
                               std::to_string(int(e.deflater));
      ASSERT_EQ(d.error, "") << what;
      EXPECT_EQ(d.pixels, want) << what;
    }
  }
}

TEST_F(ImageFiles, RawHeightsAreLittleEndianWithoutHeader) {
  const uint16_t codes[] = {0x0102, 0xFFFE, 0x0000, 0x8000, 0x00FF, 0x1234};
  std::string error;
  ASSERT_TRUE(geolume::io::writeRaw16((root_ / "h.r16").string(), 3, 2, codes, &error)) << error;
  EXPECT_EQ(readText(root_ / "h.r16"),
            std::string("\x02\x01\xFE\xFF\x00\x00\x00\x80\xFF\x00\x34\x12", 12));
}

TEST_F(ImageFiles, TextLinesEndInCrLf) {
  std::string error;
  ASSERT_TRUE(geolume::io::writeText((root_ / "t.txt").string(), "a\nbc\n\nd", &error)) << error;
  EXPECT_EQ(readText(root_ / "t.txt"), "a\r\nbc\r\n\r\nd");
}

TEST_F(ImageFiles, FailuresLeaveNothing) {
  const uint8_t pixels[16] = {};
  const uint16_t codes[8] = {};
  const fs::path missing = root_ / "missing";
  std::string error;
  EXPECT_FALSE(writePng((missing / "a.png").string(), 2, 2, 1, 8, pixels, &error));
  EXPECT_NE(error.find((missing / "a.png").string()), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  EXPECT_FALSE(geolume::io::writeRaw16((missing / "a.r16").string(), 2, 2, codes, &error));
  EXPECT_FALSE(geolume::io::writeText((missing / "a.txt").string(), "x\n", &error));
  EXPECT_FALSE(fs::exists(missing));
  // Layouts the writer does not take.
  EXPECT_FALSE(writePng((root_ / "b.png").string(), 2, 2, 2, 8, pixels, &error));
  EXPECT_FALSE(writePng((root_ / "b.png").string(), 2, 2, 3, 16, pixels, &error));
  EXPECT_FALSE(writePng((root_ / "b.png").string(), 0, 2, 1, 8, pixels, &error));
  EXPECT_TRUE(sortedNames(root_).empty());
}

TEST_F(ImageFiles, DiskFullPartWayLeavesTheOldFile) {
  writeText(root_ / "big.png", "old");
  std::vector<uint8_t> noise(512 * 512);
  uint32_t state = 7;
  for (uint8_t& b : noise) b = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
  // A file size limit in this process (a forked child would inherit the OpenMP runtime in a
  // state it cannot continue from); writes past it fail with EFBIG.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto previous = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 20000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string result;
  if (!writePng((root_ / "big.png").string(), 512, 512, 1, 8, noise.data(), &result))
    result += " (failed)";
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previous);
  EXPECT_NE(result.find("File too large"), std::string::npos) << result;
  EXPECT_EQ(readText(root_ / "big.png"), "old");
  EXPECT_TRUE(temporaries(root_).empty());
}

}  // namespace

namespace {

// PIL, independent of zlib's inflate used above, reads the same pixels from the files of both
// deflate libraries, grey, BGR and 16-bit, in files of many bands, and pngcheck passes them.
TEST_F(ImageFiles, BothDeflateLibrariesReadBackIdenticallyWithPil) {
  const int w = 1500, h = 1100;
  std::vector<uint8_t> buffer(size_t(w) * h * 3);
  uint32_t state = 777;
  for (size_t i = 0; i < buffer.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    buffer[i] = i % 5 == 0 ? uint8_t(state >> 24) : uint8_t((i / 3) % 251);
  }
  std::ofstream(root_ / "want.raw", std::ios::binary)
      .write(reinterpret_cast<const char*>(buffer.data()), std::streamsize(buffer.size()));
  for (const auto d : {PngDeflater::kZlib, PngDeflater::kLibdeflate}) {
    const std::string tag = d == PngDeflater::kZlib ? "zlib" : "libdeflate";
    PngEncoding e{1, PngFilters::kUp, false, d};
    std::string error;
    for (const auto& [name, channels, bits] :
         {std::tuple{"bgr", 3, 8}, std::tuple{"grey", 1, 8}, std::tuple{"grey16", 1, 16}}) {
      const int rows = channels == 1 && bits == 8 ? 3 * h : channels == 1 ? 3 * h / 2 : h;
      ASSERT_TRUE(writePng((root_ / (tag + "_" + name + ".png")).string(), w, rows, channels, bits,
                           buffer.data(), &error, e))
          << error;
    }
  }
  const auto [status, text] = cli::pythonIn(root_, R"(
import subprocess
from PIL import Image
want = open('want.raw', 'rb').read()
bgr = bytearray(want)
bgr[0::3], bgr[2::3] = want[2::3], want[0::3]
for name, mode, expect in (('bgr', 'RGB', bgr), ('grey', 'L', want), ('grey16', 'I;16B', want)):
    got = []
    for lib in ('zlib', 'libdeflate'):
        f = lib + '_' + name + '.png'
        assert subprocess.run(['pngcheck', '-q', f]).returncode == 0, f
        im = Image.open(f)
        got.append(im.tobytes('raw', mode))
    assert got[0] == got[1] == bytes(expect), name
print('same')
)");
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(text, "same\n");
}

}  // namespace
