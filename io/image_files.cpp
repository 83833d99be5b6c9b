// PNG rows go from the caller's buffer through the host's encoder (deflated in parallel bands)
// straight into the temporary file; raw and text files are converted in blocks of at most
// 64 KiB.
#include "io/image_files.h"

#include <algorithm>
#include <new>
#include <vector>

#include "io/atomic_write.h"

namespace geolume::io {

namespace {

bool attempt(const std::string& path, const WriteFill& fill, std::string* error,
             BackgroundWriter* later) {
  try {
    // These are files of a set in a folder the program names itself: a link planted at one of
    // the names is replaced, never written through.
    if (later)
      later->add(PendingFile(path, fill, randomNameBits, SyncTiming::kLater, FinalLink::kReplace));
    else
      writeFileAtomic(path, fill, randomNameBits, FinalLink::kReplace);
    return true;
  } catch (const WriteError& e) {
    if (error) *error = e.what();
  } catch (const std::bad_alloc&) {
    if (error) *error = writeError(path, "out of memory").what();
  }
  return false;
}

void writeBytes(std::ostream& out, const uint8_t* data, size_t length) {
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
}

}  // namespace

// Measured on the images of a 4096 export (bench_export, 16 threads): zlib level 1 with the "up"
// filter encodes fastest (about 430 MB/s of colour, 300 MB/s of grey) and its files are within
// 1-3 % of the adaptive filter's at level 1 and 5-7 % of level 3's; level 6 takes three to four
// times as long for files 8-18 % smaller. With the flush to disk the write is about twice the
// encoding.
PngEncoding texturePngEncoding() {
  PngEncoding e;
  e.level = 1;
  e.filters = PngFilters::kUp;
  return e;
}

bool writePng(const std::string& path, int width, int height, int channels, int bits,
              const uint8_t* pixels, std::string* error, const PngEncoding& encoding,
              BackgroundWriter* later) {
  PngLayout layout;
  if (channels == 1 && bits == 8)
    layout = PngLayout::kGrey8;
  else if (channels == 1 && bits == 16)
    layout = PngLayout::kGrey16;
  else if (channels == 3 && bits == 8)
    layout = PngLayout::kBgr8;
  else {
    if (error) *error = writeError(path, "no such PNG pixel layout").what();
    return false;
  }
  if (!pixels || width <= 0 || height <= 0) {
    if (error) *error = writeError(path, "empty image").what();
    return false;
  }
  const size_t stride = pngRowBytes(layout, width);
  std::string encodeError;
  const bool ok = attempt(
      path,
      [&](std::ostream& out) {
        const bool encoded = encodePng(
            width, height, layout, encoding,
            [&](int y, uint8_t*) { return pixels + stride * static_cast<size_t>(y); },
            [&](const uint8_t* data, size_t length) {
              writeBytes(out, data, length);
              return static_cast<bool>(out);
            },
            &encodeError);
        if (!encoded && out) throw writeError(path, encodeError);
      },
      error, later);
  return ok;
}

bool writeRaw16(const std::string& path, int width, int height, const uint16_t* values,
                std::string* error, BackgroundWriter* later) {
  const size_t count =
      static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  return attempt(
      path,
      [&](std::ostream& out) {
        constexpr size_t kBlock = 32768;
        std::vector<uint8_t> bytes(2 * std::min(count, kBlock));
        for (size_t start = 0; start < count && out; start += kBlock) {
          const size_t n = std::min(kBlock, count - start);
          for (size_t i = 0; i < n; ++i) {
            bytes[2 * i] = static_cast<uint8_t>(values[start + i] & 0xff);
            bytes[2 * i + 1] = static_cast<uint8_t>(values[start + i] >> 8);
          }
          writeBytes(out, bytes.data(), 2 * n);
        }
      },
      error, later);
}

bool writeText(const std::string& path, const std::string& text, std::string* error,
               BackgroundWriter* later) {
  std::string lines;
  lines.reserve(text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
  for (char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return attempt(
      path, [&](std::ostream& out) { out << lines; }, error, later);
}

}  // namespace geolume::io
