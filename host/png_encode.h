// PNG encoding of a picture whose rows a caller provides, for the host's own image files (the
// bitmap manager's output) and for the file writers above it. The image data is deflated in
// parallel bands of rows; the bytes of the file come out in order on the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "host/api.h"

// Pixel layouts the encoder takes, each row tightly packed. 16-bit samples are big-endian (most
// significant byte first), as PNG stores them. kBgr8 rows hold blue, green, red and are written
// as RGB. The kSrgb layouts mark the file as sRGB-encoded (pictures for people to look at).
enum class PngLayout { kGrey8, kGrey16, kBgr8, kRgb16, kSrgbGrey8, kSrgbRgb8, kSrgbRgba8 };

// The row filter: one fixed filter for every row, or the adaptive choice per row (the filter
// whose bytes have the smallest sum of absolute values, the usual heuristic).
enum class PngFilters { kNone, kSub, kUp, kPaeth, kAdaptive };

// The deflate implementation: zlib streams a row at a time; libdeflate compresses each band's
// rows whole (faster at the same level, and smaller).
enum class PngDeflater { kZlib, kLibdeflate };

struct PngEncoding {
  int level = 6;  // compression level 0..9 (0 stores the data, always through zlib)
  PngFilters filters = PngFilters::kAdaptive;
  bool linear = false;  // mark the samples as linear (gamma 1.0)
  PngDeflater deflater = PngDeflater::kLibdeflate;
};

// Bytes of one row of width pixels in layout.
GEOLUME_HOST_API size_t pngRowBytes(PngLayout layout, int width);

// Gives row y (0 = top): a pointer to its pngRowBytes bytes, either into the caller's picture
// or into scratch (that many bytes, owned by the calling thread). Called from several threads at
// once, for rows in any order, possibly more than once; null stops the encoding as an error.
using PngRowSource = std::function<const uint8_t*(int y, uint8_t* scratch)>;
// Takes the next bytes of the file; called on the encoding thread only, in file order. False
// stops the encoding as an error.
using PngByteSink = std::function<bool(const uint8_t* data, size_t length)>;

// Encodes a width x height picture as a PNG file (no alpha unless the layout has it, no
// interlace), using the OpenMP threads for the deflate bands. False, with error, when the size
// or level is bad, a row is missing, memory runs out or the sink refuses; the sink then holds a
// partial file.
GEOLUME_HOST_API bool encodePng(int width, int height, PngLayout layout,
                                const PngEncoding& encoding, const PngRowSource& rows,
                                const PngByteSink& sink, std::string* error);
