// The host's bitmap files: PNG images read at the file's own depth (8 or 16 bits a sample) with
// its own channels (grey, grey+alpha, RGB, RGBA; palette files become RGB or RGBA, 1- to 4-bit
// grey becomes 8-bit), or into linear float RGBA (the file's numbers divided by 255 or 65535),
// and 8-bit pictures encoded as PNG. Reads take regular files only, check the file signature,
// the declared size against kMaxImageBytes before any pixel memory is taken, and every libpng
// error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/png_encode.h"

// The most pixel memory one image may take at its stored depth: 1 GiB, a 16384 x 16384 RGBA
// image of 8-bit samples (the export's largest picture is 16384 x 16384 RGB).
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 30;
// The widest and tallest image read, the export's colour image.
constexpr int kMaxImageSide = 16384;

// A picture at the depth of its file: channels 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA),
// 8-bit samples as bytes or 16-bit samples as native uint16_t, rows top first, tightly packed.
struct StoredImage {
  int width = 0, height = 0, channels = 0;
  bool sixteen = false;
  std::unique_ptr<uint8_t[]> samples;
  bool empty() const { return width <= 0 || height <= 0; }
  size_t bytes() const {
    return size_t(width) * size_t(height) * size_t(channels) * (sixteen ? 2u : 1u);
  }
  // Channel k (0 red, 1 green, 2 blue, 3 alpha) of pixel (x, y) as 0..1: grey stands for red,
  // green and blue; a missing alpha is 1.
  float value(int x, int y, int k) const {
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * size_t(channels);
    const int c =
        k == 3 ? (channels == 2 || channels == 4 ? channels - 1 : -1) : (channels >= 3 ? k : 0);
    if (c < 0) return 1.0f;
    if (sixteen)
      return static_cast<float>(reinterpret_cast<const uint16_t*>(samples.get())[at + c]) /
             65535.0f;
    return static_cast<float>(samples[at + c]) / 255.0f;
  }
};

// What a PNG file's header declares, read without decoding any pixel.
struct PngHeader {
  int width = 0, height = 0, channels = 0;
  bool sixteen = false;
};

// Reads the header of a PNG file and checks it can be decoded: a regular file (a FIFO or device
// is refused without waiting on it), the PNG signature, a size whose pixels fit kMaxImageBytes
// at most kMaxImageSide a side, and whose compressed data the file is long enough to hold. False,
// with error, otherwise.
GEOLUME_HOST_API bool readPngHeader(const std::string& path, PngHeader& header, std::string* error);

// Reads a PNG file at its own depth, after the checks of readPngHeader. Rows of a file that is
// not interlaced go into memory as they are decoded, so a file cut short costs only the rows it
// holds. False, with error saying why, when it cannot; image is then left empty.
GEOLUME_HOST_API bool readPng(const std::string& path, StoredImage& image, std::string* error);

struct FloatImage {
  int width = 0, height = 0;
  std::vector<float> rgba;  // width * height * 4, row 0 at the top of the picture
  bool empty() const { return width <= 0 || height <= 0; }
};

// Reads a PNG file into float RGBA. False, with error saying why (no such file, not a PNG file,
// too large, damaged), when it cannot; image is then left empty.
GEOLUME_HOST_API bool readPng(const std::string& path, FloatImage& image, std::string* error);

// Encodes width x height 8-bit pixels of channels 1 (grey), 3 (RGB) or 4 (RGBA), rows top first,
// as a PNG file's bytes.
GEOLUME_HOST_API bool encodePng8(int width, int height, int channels, const uint8_t* pixels,
                                 std::vector<uint8_t>& out, std::string* error);
