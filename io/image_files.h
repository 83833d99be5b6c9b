// The texture files of an export: PNG images from packed pixel buffers, raw 16-bit height
// files and small text files. Each is written whole or not at all (io/atomic_write.h), in place
// of a symbolic link at its name rather than through it; a failure is reported as "cannot write
// '<path>': <reason>". With a background writer, a file whose bytes were written is handed to it to
// be synced and renamed later (true then means only that), so the caller goes on at once; without
// one it is in place when the call returns.
#pragma once

#include <cstdint>
#include <string>

#include "host/png_image.h"
#include "io/background_writer.h"

namespace geolume::io {

// The compression the export's PNG files use (level and row filter, chosen by measurement: see
// bench/bench_export.cpp).
PngEncoding texturePngEncoding();

// Writes path as a PNG of width x height pixels from a tightly packed buffer, top row first:
// channels 1, bits 8: one byte per pixel, 8-bit grey; channels 1, bits 16: two bytes per pixel,
// most significant first, 16-bit grey; channels 3, bits 8: blue, green, red per pixel, 8-bit RGB.
// No alpha, no interlace. False, with error, for another layout or a file that cannot be written
// (a missing folder is not created).
bool writePng(const std::string& path, int width, int height, int channels, int bits,
              const uint8_t* pixels, std::string* error,
              const PngEncoding& encoding = texturePngEncoding(),
              BackgroundWriter* later = nullptr);

// Writes width x height unsigned 16-bit values as raw little-endian bytes, top row first, no
// header: exactly 2 x width x height bytes.
bool writeRaw16(const std::string& path, int width, int height, const uint16_t* values,
                std::string* error, BackgroundWriter* later = nullptr);

// Writes 8-bit text with every "\n" stored as CR LF (the line ends the readers of these files
// expect).
bool writeText(const std::string& path, const std::string& text, std::string* error,
               BackgroundWriter* later = nullptr);

}  // namespace geolume::io
