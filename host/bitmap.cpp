// Bitmaps and their PNG output. Rows of the bitmap become 16-bit big-endian RGB in the encoder's
// own row scratch as it asks for them, so output needs no second copy of the bitmap.
#include "host/bitmap.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "host/allocation_note.h"
#include "host/file_output.h"
#include "host/png_image.h"

namespace {

// Fills bitmaps in memory and writes them out as PNG files. BitmapManager creates a Bitmap once
// its size is known to be positive; callers fill it with PutPixels, then use OpenOutput, Write and
// Close with descriptions naming the same file. OpenOutput touches no file: it records the name in
// outputs_, and Write refuses a name that is not listed there. Both leave the reason for a refusal
// in error_. The format is judged from the lower-cased extension alone.
std::string lowerExtension(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

Bitmap::Bitmap(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

bool Bitmap::PutPixels(int x, int y, int count, const BitmapPixel* pixels) {
  // Comparing count with width_ - x avoids the overflow that x + count could have: with width 8
  // and x = 6, a count of 3 exceeds 2 and is refused.
  if (!pixels || x < 0 || y < 0 || y >= height_ || count < 0 || count > width_ - x) return false;
  std::copy(pixels, pixels + count,
            pixels_.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * width_ + x));
  return true;
}

bool Bitmap::OpenOutput(const BitmapInfo& info) {
  if (!TheManager().CanWrite(info.Name())) {
    error_ = "cannot write '" + info.Name() + "': the host writes no such image format";
    return false;
  }
  if (std::find(outputs_.begin(), outputs_.end(), info.Name()) == outputs_.end())
    outputs_.push_back(info.Name());
  return true;
}

bool Bitmap::Write(const BitmapInfo& info) {
  if (std::find(outputs_.begin(), outputs_.end(), info.Name()) == outputs_.end()) {
    error_ = "cannot write '" + info.Name() + "': its output is not open";
    return false;
  }
  std::string encodeError;
  const auto fill = [&](std::ostream& out) {
    const auto rows = [&](int y, uint8_t* scratch) {
      uint8_t* p = scratch;
      for (int x = 0; x < width_; ++x) {
        const BitmapPixel& c = pixel(x, y);
        // High byte first, as PNG stores 16-bit samples: 0x1234 becomes 0x12, 0x34. Alpha is not
        // in the list, so a pixel takes six bytes of scratch.
        for (uint16_t v : {c.r, c.g, c.b}) {
          *p++ = static_cast<uint8_t>(v >> 8);
          *p++ = static_cast<uint8_t>(v & 0xff);
        }
      }
      return static_cast<const uint8_t*>(scratch);
    };
    const auto sink = [&](const uint8_t* data, size_t length) {
      out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
      return static_cast<bool>(out);
    };
    PngEncoding encoding;
    encoding.level = 3;
    encoding.linear = true;
    // fill returns nothing, so a failed encode is passed on through the stream's state, while its
    // reason waits in encodeError.
    if (!encodePng(width_, height_, PngLayout::kRgb16, encoding, rows, sink, &encodeError))
      out.setstate(std::ios::failbit);
  };
  if (!writeHostFile(info.Name(), fill, &error_)) {
    // When the encoder gave a reason, it replaces whatever writeHostFile reported.
    if (!encodeError.empty()) error_ = "cannot write '" + info.Name() + "': " + encodeError;
    return false;
  }
  error_.clear();
  return true;
}

void Bitmap::Close(const BitmapInfo& info) {
  std::erase(outputs_, info.Name());
}

Bitmap* BitmapManager::Create(const BitmapInfo& info) {
  if (info.Width() <= 0 || info.Height() <= 0) return nullptr;
  try {
    return new Bitmap(info.Width(), info.Height());
  } catch (const std::bad_alloc&) {
    host::noteAllocationFailure("the bitmap's pixels");
    return nullptr;
  }
}

bool BitmapManager::CanWrite(const std::string& name) const {
  return lowerExtension(name) == ".png";
}

BitmapManager& TheManager() {
  static BitmapManager manager;
  return manager;
}
