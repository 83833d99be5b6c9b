// An output stream that passes everything on to another one and counts the bytes, telling a
// callback each time another step of bytes has gone through: the progress of long file writes
// whose size is not known beforehand (a render mesh of hundreds of megabytes).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>

namespace geolume::io {

// Called with the bytes written so far.
using ByteProgress = std::function<void(uint64_t bytes)>;

class CountingBuffer : public std::streambuf {
 public:
  // progress is called after every step bytes (and never when it is empty).
  CountingBuffer(std::streambuf* target, ByteProgress progress, uint64_t step);
  uint64_t count() const { return count_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void counted(uint64_t n);

  std::streambuf* target_;
  ByteProgress progress_;
  uint64_t step_;
  uint64_t count_ = 0;
  uint64_t next_;
};

// Runs write on a stream over out that reports to progress every step bytes and once more with
// the total at the end; without progress, write gets out itself.
void writeCounted(std::ostream& out, const std::function<void(std::ostream&)>& write,
                  const ByteProgress& progress, uint64_t step);

}  // namespace geolume::io
