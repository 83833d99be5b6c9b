// The image is encoded into memory through an OpenEXR output stream of our own and then written
// through the atomic writer, so a failed or interrupted write leaves no partial file.
#include "app/height_exr.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfOutputFile.h>

#include <cstring>
#include <vector>

#include "io/atomic_write.h"

namespace geolume {

namespace {

class MemoryStream : public Imf::OStream {
 public:
  MemoryStream() : Imf::OStream("memory") {}
  void write(const char c[], int n) override {
    if (at_ + size_t(n) > bytes_.size()) bytes_.resize(at_ + size_t(n));
    std::memcpy(bytes_.data() + at_, c, size_t(n));
    at_ += size_t(n);
  }
  uint64_t tellp() override { return at_; }
  void seekp(uint64_t pos) override { at_ = size_t(pos); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

}  // namespace

void writeHeightExr(const std::string& path, const float* field, int stride, int firstColumn,
                    int firstRow, int width, int height) {
  // Top row first: image row k is field row firstRow + height - 1 - k.
  std::vector<float> rows(size_t(width) * size_t(height));
  for (int k = 0; k < height; ++k) {
    const float* src = field + size_t(firstRow + height - 1 - k) * size_t(stride) + firstColumn;
    std::memcpy(rows.data() + size_t(k) * size_t(width), src, size_t(width) * sizeof(float));
  }
  Imf::Header header(width, height);
  header.compression() = Imf::ZIP_COMPRESSION;
  header.channels().insert("Y", Imf::Channel(Imf::FLOAT));
  MemoryStream stream;
  {
    Imf::OutputFile file(stream, header, 1);
    Imf::FrameBuffer frame;
    frame.insert("Y", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(rows.data()), sizeof(float),
                                 sizeof(float) * size_t(width)));
    file.setFrameBuffer(frame);
    file.writePixels(height);
  }
  io::writeFileAtomic(path, stream.bytes(), io::FinalLink::kReplace);
}

}  // namespace geolume
