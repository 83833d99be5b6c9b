// The host's bitmap manager: in-memory bitmaps of 16 bits per channel (red, green, blue, alpha)
// that callers fill a row at a time and write to an image file named by a bitmap description.
// The file format follows the name's extension; this host writes PNG (16-bit RGB, alpha dropped,
// samples marked linear) and refuses the others when the output is opened. Files go through
// the host's file output (host/file_output.h). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/api.h"

struct BitmapPixel {
  uint16_t r = 0, g = 0, b = 0, a = 0;
};

// The host's true-colour bitmap type, the one every caller here asks for.
enum class BitmapType { kTrueColor };

// What a bitmap is, and for output which file it goes to.
class GEOLUME_HOST_API BitmapInfo {
 public:
  BitmapInfo() = default;
  BitmapInfo(BitmapType type, int width, int height, std::string name)
      : type_(type), width_(width), height_(height), name_(std::move(name)) {}
  BitmapType Type() const { return type_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::string& Name() const { return name_; }

 private:
  BitmapType type_ = BitmapType::kTrueColor;
  int width_ = 0, height_ = 0;
  std::string name_;
};

class GEOLUME_HOST_API Bitmap {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Copies count pixels into row y from column x on; false (nothing stored) when the span is
  // not inside the bitmap.
  bool PutPixels(int x, int y, int count, const BitmapPixel* pixels);
  // The pixel at (x, y), row 0 at the top; x and y must be inside the bitmap.
  const BitmapPixel& pixel(int x, int y) const {
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  }

  // Opens output to info's file; false for a name whose extension this host cannot write.
  bool OpenOutput(const BitmapInfo& info);
  // Writes the whole bitmap as one frame to the open output of info's file; false when no such
  // output is open or the file cannot be written (lastError() says why).
  bool Write(const BitmapInfo& info);
  // Closes the output of info's file (nothing when none is open).
  void Close(const BitmapInfo& info);
  const std::string& lastError() const { return error_; }

 private:
  friend class BitmapManager;
  Bitmap(int width, int height);

  int width_, height_;
  std::vector<BitmapPixel> pixels_;   // width x height, rows top first, starting all zero
  std::vector<std::string> outputs_;  // file names with an open output
  std::string error_;
};

class GEOLUME_HOST_API BitmapManager {
 public:
  // A new bitmap of info's type and size, owned by the caller (delete it); null when the size is
  // not positive or the memory cannot be had.
  Bitmap* Create(const BitmapInfo& info);
  // Whether output to a file of this name can be opened (its extension names a writable format).
  bool CanWrite(const std::string& name) const;
};

GEOLUME_HOST_API BitmapManager& TheManager();
