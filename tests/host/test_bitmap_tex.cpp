// The host's PNG reader and bitmap texture map: every channel layout at 8 and 16 bits reads to the
// file's values, sampling is bilinear and wraps at the edges, unreadable and non-PNG files are
// refused with a reason, and the map keeps its file through a scene save.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/bitmap_tex.h"
#include "host/chunk_io.h"
#include "host/png_image.h"

namespace {

// Writes a 2 x 1 PNG with libpng directly: samples are the raw channel values of both pixels.
std::string writePng(const std::string& name, int colorType, int depth,
                     const std::vector<int>& samples) {
  const std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, 2, 1, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[2] = {{10, 20, 30}, {200, 100, 50}};
    png_set_PLTE(png, info, palette, 2);
  }
  png_write_info(png, info);
  std::vector<uint8_t> row;
  for (int s : samples) {
    if (depth == 16) row.push_back(uint8_t(s >> 8));
    row.push_back(uint8_t(s & 0xff));
  }
  png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return path;
}

TEST(PngRead, EveryLayoutReadsToItsValues) {
  struct Case {
    const char* what;
    int type, depth;
    std::vector<int> samples;
    float want[8];  // RGBA of both pixels
  };
  const Case cases[] = {
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8, {0, 255}, {0, 0, 0, 1, 1, 1, 1, 1}},
      {"grey 16",
       PNG_COLOR_TYPE_GRAY,
       16,
       {65535, 32768},
       {1, 1, 1, 1, 0.5000076f, 0.5000076f, 0.5000076f, 1}},
      {"grey+alpha 8",
       PNG_COLOR_TYPE_GRAY_ALPHA,
       8,
       {51, 102, 255, 0},
       {0.2f, 0.2f, 0.2f, 0.4f, 1, 1, 1, 0}},
      {"rgb 8", PNG_COLOR_TYPE_RGB, 8, {255, 0, 51, 0, 102, 255}, {1, 0, 0.2f, 1, 0, 0.4f, 1, 1}},
      {"rgb 16",
       PNG_COLOR_TYPE_RGB,
       16,
       {65535, 0, 13107, 0, 0, 65535},
       {1, 0, 0.2f, 1, 0, 0, 1, 1}},
      {"rgba 8",
       PNG_COLOR_TYPE_RGB_ALPHA,
       8,
       {255, 255, 255, 51, 0, 0, 0, 255},
       {1, 1, 1, 0.2f, 0, 0, 0, 1}},
      {"rgba 16",
       PNG_COLOR_TYPE_RGB_ALPHA,
       16,
       {0, 65535, 0, 32768, 65535, 0, 0, 0},
       {0, 1, 0, 0.5000076f, 1, 0, 0, 0}},
      {"palette",
       PNG_COLOR_TYPE_PALETTE,
       8,
       {1, 0},
       {200 / 255.f, 100 / 255.f, 50 / 255.f, 1, 10 / 255.f, 20 / 255.f, 30 / 255.f, 1}},
  };
  for (const Case& c : cases) {
    const std::string path = writePng(std::string("layout_") + std::to_string(&c - cases) + ".png",
                                      c.type, c.depth, c.samples);
    FloatImage im;
    std::string error;
    ASSERT_TRUE(readPng(path, im, &error)) << c.what << ": " << error;
    ASSERT_EQ(im.width, 2);
    ASSERT_EQ(im.height, 1);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(im.rgba[k], c.want[k], 1e-6f) << c.what << " " << k;
  }
}

TEST(PngRead, UnreadableAndForeignFilesAreRefused) {
  FloatImage im;
  std::string error;
  EXPECT_FALSE(readPng(::testing::TempDir() + "no_such.png", im, &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  const std::string text = ::testing::TempDir() + "text.png";
  std::ofstream(text) << "this is not an image\n";
  EXPECT_FALSE(readPng(text, im, &error));
  EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;
  // A PNG cut short after its header.
  const std::string good = writePng("cut_src.png", PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
  std::ifstream in(good, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  const std::string cut = ::testing::TempDir() + "cut.png";
  std::ofstream(cut, std::ios::binary).write(bytes.data(), 40);
  EXPECT_FALSE(readPng(cut, im, &error));
  EXPECT_TRUE(im.empty());
  BitmapTex map;
  EXPECT_FALSE(map.SetMapName(text, &error));
  EXPECT_EQ(map.GetMapName(), "");
}

TEST(BitmapTex, BilinearAndWrappedSampling) {
  // 2 x 2: top row black, white; bottom row red, blue (row 0 is the top, at v = 1).
  std::vector<uint8_t> px = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255};
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(encodePng8(2, 2, 3, px.data(), bytes, nullptr));
  const std::string path = ::testing::TempDir() + "sample.png";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  BitmapTex map;
  ASSERT_TRUE(map.SetMapName(path));
  const struct {
    float u, v, r, g, b;
  } cases[] = {
      {0.25f, 0.75f, 0, 0, 0},          // top left texel centre
      {0.75f, 0.75f, 1, 1, 1},          // top right
      {0.25f, 0.25f, 1, 0, 0},          // bottom left
      {0.75f, 0.25f, 0, 0, 1},          // bottom right
      {0.5f, 0.75f, 0.5f, 0.5f, 0.5f},  // between black and white
      {0.0f, 0.75f, 0.5f, 0.5f, 0.5f},  // at the edge: wrapped to the other side
      {1.25f, 1.75f, 0, 0, 0},          // a whole tile on: the same as the first
      {-0.75f, -0.25f, 0, 0, 0},        // and a tile back
      {0.25f, 0.5f, 0.5f, 0, 0},        // between top and bottom rows
      {0.25f, 0.0f, 0.5f, 0, 0},        // wrapped vertically
  };
  for (const auto& c : cases) {
    const AColor s = map.sample(c.u, c.v);
    EXPECT_NEAR(s.r, c.r, 1e-6f) << c.u << "," << c.v;
    EXPECT_NEAR(s.g, c.g, 1e-6f) << c.u << "," << c.v;
    EXPECT_NEAR(s.b, c.b, 1e-6f) << c.u << "," << c.v;
    EXPECT_EQ(s.a, 1.0f);
  }
}

TEST(BitmapTex, FileNameSurvivesSaveAndLoad) {
  std::vector<uint8_t> px = {10, 20, 30};
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(encodePng8(1, 1, 3, px.data(), bytes, nullptr));
  const std::string path = ::testing::TempDir() + "one.png";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  BitmapTex map;
  ASSERT_TRUE(map.SetMapName(path));
  ISave save;
  save.BeginChunk(1);
  ASSERT_EQ(map.Save(&save), IOResult::kOk);
  save.EndChunk();
  ILoad load(save.bytes().data(), save.bytes().size());
  ASSERT_EQ(load.OpenChunk(), IOResult::kOk);
  BitmapTex back;
  ASSERT_EQ(back.Load(&load), IOResult::kOk);
  EXPECT_EQ(back.GetMapName(), path);
  EXPECT_NEAR(back.sample(0.3f, 0.9f).g, 20.0f / 255.0f, 1e-6f);
}

}  // namespace

namespace {

// The bilinear, wrapped sample of the float RGBA picture the map held before it kept its file's
// depth: the reference every stored layout must match bit for bit.
AColor floatSample(const FloatImage& im, float u, float v) {
  const float fx = u * static_cast<float>(im.width) - 0.5f;
  const float fy = (1.0f - v) * static_cast<float>(im.height) - 0.5f;
  const double x0f = std::floor(static_cast<double>(fx)), y0f = std::floor(static_cast<double>(fy));
  const float tx = fx - static_cast<float>(x0f), ty = fy - static_cast<float>(y0f);
  auto wrap = [](long long i, int n) { return int(((i % n) + n) % n); };
  const int x0 = wrap((long long)x0f, im.width), y0 = wrap((long long)y0f, im.height);
  const int x1 = (x0 + 1) % im.width, y1 = (y0 + 1) % im.height;
  auto at = [&](int x, int y, int k) { return im.rgba[(size_t(y) * im.width + x) * 4 + k]; };
  float out[4];
  for (int k = 0; k < 4; ++k) {
    const float top = at(x0, y0, k) + (at(x1, y0, k) - at(x0, y0, k)) * tx;
    const float bottom = at(x0, y1, k) + (at(x1, y1, k) - at(x0, y1, k)) * tx;
    out[k] = top + (bottom - top) * ty;
  }
  return {out[0], out[1], out[2], out[3]};
}

}  // namespace

// The map names its file and decodes it on first use, keeping the file's channels and depth; its
// samples are bit for bit those of the float RGBA picture it used to hold.
TEST(BitmapTex, DecodesOnFirstUseAtTheFilesDepthWithTheSameSamples) {
  const struct {
    const char* what;
    int type, depth, channels;
    bool sixteen;
    std::vector<int> samples;
  } cases[] = {
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8, 1, false, {7, 250}},
      {"grey 16", PNG_COLOR_TYPE_GRAY, 16, 1, true, {65535, 1234}},
      {"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, false, {51, 102, 255, 0}},
      {"rgb 8", PNG_COLOR_TYPE_RGB, 8, 3, false, {255, 0, 51, 9, 102, 200}},
      {"rgb 16", PNG_COLOR_TYPE_RGB, 16, 3, true, {65535, 0, 13107, 77, 4000, 65000}},
      {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, true, {0, 65535, 9, 32768, 65535, 3, 0, 1}},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, 3, false, {1, 0}},
  };
  const float points[][2] = {{0.25f, 0.5f},  {0.5f, 0.5f},  {0.1f, 0.3f},
                             {0.93f, 0.71f}, {-0.4f, 2.2f}, {0.75f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = writePng(std::string("lazy_") + std::to_string(&c - cases) + ".png",
                                      c.type, c.depth, c.samples);
    FloatImage reference;
    ASSERT_TRUE(readPng(path, reference, nullptr));
    BitmapTex map;
    ASSERT_TRUE(map.SetMapName(path));
    EXPECT_EQ(map.image(), nullptr);  // named, not decoded
    map.LoadMapFiles(0);
    const StoredImage* stored = map.image();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->channels, c.channels);
    EXPECT_EQ(stored->sixteen, c.sixteen);
    EXPECT_EQ(stored->bytes(), size_t(2 * c.channels * (c.sixteen ? 2 : 1)));
    for (const auto& p : points) {
      const AColor got = map.sample(p[0], p[1]), want = floatSample(reference, p[0], p[1]);
      EXPECT_EQ(got.r, want.r);
      EXPECT_EQ(got.g, want.g);
      EXPECT_EQ(got.b, want.b);
      EXPECT_EQ(got.a, want.a);
    }
    // A sample alone decodes too.
    BitmapTex fresh;
    ASSERT_TRUE(fresh.SetMapName(path));
    EXPECT_EQ(fresh.sample(0.1f, 0.3f).r, floatSample(reference, 0.1f, 0.3f).r);
    EXPECT_NE(fresh.image(), nullptr);
  }
}
