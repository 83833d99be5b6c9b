// The host's bitmap files: PNG images read into linear float RGBA (the file's numbers taken as
// they are, divided by 255 or 65535; grey, grey+alpha, RGB, RGBA and palette files, 1 to 16 bits)
// and images encoded as PNG, streamed row by row into a sink. Reads check the file signature and
// every libpng error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/api.h"

struct FloatImage {
  int width = 0, height = 0;
  std::vector<float> rgba;  // width * height * 4, row 0 at the top of the picture
  bool empty() const { return width <= 0 || height <= 0; }
};

// Reads a PNG file. False, with error saying why (no such file, not a PNG file, damaged), when it
// cannot; image is then left empty.
GEOLUME_HOST_API bool readPng(const std::string& path, FloatImage& image, std::string* error);

// Encodes width x height 8-bit pixels of channels 1 (grey), 3 (RGB) or 4 (RGBA), rows top first,
// as a PNG file's bytes.
GEOLUME_HOST_API bool encodePng8(int width, int height, int channels, const uint8_t* pixels,
                                 std::vector<uint8_t>& out, std::string* error);

// Pixel layouts the encoder takes, each row tightly packed. 16-bit samples are big-endian (most
// significant byte first), as PNG stores them. kBgr8 rows hold blue, green, red and are written
// as RGB. The kSrgb layouts mark the file as sRGB-encoded (pictures for people to look at).
enum class PngLayout { kGrey8, kGrey16, kBgr8, kRgb16, kSrgbGrey8, kSrgbRgb8, kSrgbRgba8 };

// Row filters offered to the encoder: one fixed filter, or libpng's adaptive choice per row.
enum class PngFilters { kNone, kSub, kUp, kPaeth, kAdaptive };

struct PngEncoding {
  int level = 6;  // zlib compression level 0..9
  PngFilters filters = PngFilters::kAdaptive;
  bool linear = false;  // mark the samples as linear (gamma 1.0)
};

// Bytes of one row of width pixels in layout.
GEOLUME_HOST_API size_t pngRowBytes(PngLayout layout, int width);

// Gives row y (0 = top) of the picture, pngRowBytes long; null stops the encoding as an error.
using PngRowSource = std::function<const uint8_t*(int y)>;
// Takes the next bytes of the file; false stops the encoding as an error.
using PngByteSink = std::function<bool(const uint8_t* data, size_t length)>;

// Encodes a width x height picture as a PNG file (no alpha unless the layout has it, no
// interlace), asking for rows top to bottom and passing the bytes on in order. False, with error,
// when the size or level is bad, a row is missing or the sink refuses; the sink then holds a
// partial file.
GEOLUME_HOST_API bool encodePng(int width, int height, PngLayout layout,
                                const PngEncoding& encoding, const PngRowSource& rows,
                                const PngByteSink& sink, std::string* error);
