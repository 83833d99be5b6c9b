// PNG reading through libpng's sequential reader (libpng reports errors by longjmp, so its call
// sequence runs in a function whose own locals are plain data; the C++ objects it fills live in
// the caller's frame), and 8-bit pictures through the encoder of host/png_encode.h.
#include "host/png_image.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "host/input_file.h"
#include "host/png_errors.h"

namespace {

using png_errors::onError;
using png_errors::onWarning;
using png_errors::PngError;

// Deflate cannot shrink data by more than about 1032:1 (a 258-byte match in under two bits), so
// a file shorter than its declared image data divided by this cannot hold the image.
constexpr uint64_t kMaxDeflateRatio = 1032;

// One decode: the open file, what the header declared, and the pixels of a full read.
struct Decode {
  FILE* file = nullptr;
  uint64_t fileBytes = 0;
  bool headerOnly = false;
  PngError err;
  PngHeader header;
  uint64_t rawBytes = 0;  // the declared image data before compression, filter bytes included
  uint64_t storedBytes = 0;
  std::unique_ptr<uint8_t[]> samples;
  std::vector<png_bytep> rows;  // interlaced files only
};

// After png_read_info: the transforms to the stored layout and the declared sizes.
void declare(png_structp png, png_infop info, Decode& d) {
  const int depth = png_get_bit_depth(png, info);
  const int type = png_get_color_type(png, info);
  const uint64_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  d.rawBytes = ((width * png_get_channels(png, info) * uint64_t(depth) + 7) / 8 + 1) * height;
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_swap(png);  // native uint16_t samples (this host is little-endian)
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  d.header.width = static_cast<int>(width);
  d.header.height = static_cast<int>(height);
  d.header.channels = png_get_channels(png, info);
  d.header.sixteen = png_get_bit_depth(png, info) == 16;
  d.storedBytes = uint64_t(png_get_rowbytes(png, info)) * height;
}

// Reads the header and, unless headerOnly or the checks of the caller refuse it, the rows of an
// open file whose 8 signature bytes were checked. check(d) runs between the two.
bool decode(Decode& d, bool (*check)(Decode&)) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d.err, onError, onWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, d.file);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, 1u << 15, 1u << 15);
  png_read_info(png, info);
  declare(png, info, d);
  const bool accepted = check(d);
  if (!accepted || d.headerOnly) {
    png_destroy_read_struct(&png, &info, nullptr);
    return accepted;
  }
  const size_t rowBytes = png_get_rowbytes(png, info);
  const int height = d.header.height;
  // Not zeroed: pages are taken as rows land in them.
  d.samples.reset(new (std::nothrow) uint8_t[d.storedBytes]);
  if (!d.samples) png_error(png, "out of memory for the pixels");
  if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
    for (int y = 0; y < height; ++y)
      png_read_row(png, d.samples.get() + rowBytes * static_cast<size_t>(y), nullptr);
  } else {
    d.rows.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
      d.rows[y] = d.samples.get() + rowBytes * static_cast<size_t>(y);
    png_read_image(png, d.rows.data());
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

std::string mib(uint64_t bytes) {
  return std::to_string((bytes + (uint64_t(1) << 20) - 1) >> 20) + " MiB";
}

// Opens, checks and reads path (its header only when headerOnly) into d.
bool readFile(const std::string& path, Decode& d, std::string* error) {
  struct stat st;
  std::string reason;
  const int fd = host::openInputFile(path, st, reason);
  if (fd < 0) return fail(error, "cannot read '" + path + "': " + reason);
  d.file = ::fdopen(fd, "rb");
  if (!d.file) {
    ::close(fd);
    return fail(error, "cannot read '" + path + "': " + std::strerror(errno));
  }
  d.fileBytes = uint64_t(st.st_size);
  png_byte signature[8] = {};
  bool ok = std::fread(signature, 1, 8, d.file) == 8 && png_sig_cmp(signature, 0, 8) == 0;
  if (!ok) {
    std::fclose(d.file);
    return fail(error, "'" + path + "' is not a PNG file");
  }
  // Refusals found by the check between header and rows; plain data, as decode's frame needs.
  static thread_local char refusal[160];
  refusal[0] = 0;
  ok = decode(d, [](Decode& dd) {
    const PngHeader& h = dd.header;
    if (h.width > kMaxImageSide || h.height > kMaxImageSide) {
      std::snprintf(refusal, sizeof refusal, "it declares %d x %d pixels: more than %d a side",
                    h.width, h.height, kMaxImageSide);
      return false;
    }
    if (dd.storedBytes > kMaxImageBytes) {
      std::snprintf(refusal, sizeof refusal,
                    "it declares %d x %d pixels, %s at its depth: more than the %s an image may "
                    "take",
                    h.width, h.height, mib(dd.storedBytes).c_str(), mib(kMaxImageBytes).c_str());
      return false;
    }
    if (dd.rawBytes > dd.fileBytes * kMaxDeflateRatio) {
      std::snprintf(refusal, sizeof refusal,
                    "it is cut short: %d x %d pixels cannot be held in %llu bytes", h.width,
                    h.height, static_cast<unsigned long long>(dd.fileBytes));
      return false;
    }
    return true;
  });
  std::fclose(d.file);
  if (ok && d.header.width > 0 && d.header.height > 0) return true;
  d.samples.reset();
  const std::string why = refusal[0] ? refusal : d.err.text[0] ? d.err.text : "unsupported layout";
  return fail(error, "cannot read PNG '" + path + "': " + why);
}

}  // namespace

bool readPngHeader(const std::string& path, PngHeader& header, std::string* error) {
  Decode d;
  d.headerOnly = true;
  if (!readFile(path, d, error)) return false;
  header = d.header;
  return true;
}

bool readPng(const std::string& path, StoredImage& image, std::string* error) {
  image = StoredImage();
  Decode d;
  if (!readFile(path, d, error)) return false;
  image.width = d.header.width;
  image.height = d.header.height;
  image.channels = d.header.channels;
  image.sixteen = d.header.sixteen;
  image.samples = std::move(d.samples);
  return true;
}

bool readPng(const std::string& path, FloatImage& image, std::string* error) {
  image = FloatImage();
  StoredImage stored;
  if (!readPng(path, stored, error)) return false;
  try {
    image.rgba.resize(size_t(stored.width) * size_t(stored.height) * 4);
  } catch (const std::bad_alloc&) {
    return fail(error, "cannot read PNG '" + path + "': out of memory");
  }
  image.width = stored.width;
  image.height = stored.height;
  float* out = image.rgba.data();
  for (int y = 0; y < stored.height; ++y)
    for (int x = 0; x < stored.width; ++x)
      for (int k = 0; k < 4; ++k) *out++ = stored.value(x, y, k);
  return true;
}

bool encodePng8(int width, int height, int channels, const uint8_t* pixels,
                std::vector<uint8_t>& out, std::string* error) {
  out.clear();
  if (width <= 0 || height <= 0 || (channels != 1 && channels != 3 && channels != 4) || !pixels)
    return fail(error, "bad image layout for PNG");
  const PngLayout layout = channels == 1   ? PngLayout::kSrgbGrey8
                           : channels == 3 ? PngLayout::kSrgbRgb8
                                           : PngLayout::kSrgbRgba8;
  const size_t rowBytes = pngRowBytes(layout, width);
  return encodePng(
      width, height, layout, PngEncoding{},
      [&](int y, uint8_t*) { return pixels + rowBytes * static_cast<size_t>(y); },
      [&](const uint8_t* data, size_t length) {
        out.insert(out.end(), data, data + length);
        return true;
      },
      error);
}
