// The host's bitmap files: PNG images read into linear float RGBA (the file's numbers taken as
// they are, divided by 255 or 65535; grey, grey+alpha, RGB, RGBA and palette files, 1 to 16 bits)
// and 8-bit pictures encoded as PNG. Reads check the file signature and every libpng error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/png_encode.h"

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
