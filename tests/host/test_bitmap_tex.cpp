// The host's PNG reader and bitmap texture map: every channel layout at 8 and 16 bits reads to the
// file's values, sampling is bilinear and wraps at the edges, unreadable and non-PNG files are
// refused with a reason, and the map keeps its file through a scene save.
#include <gtest/gtest.h>
#include <png.h>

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
