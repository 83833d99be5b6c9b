// Characters go straight through to the target buffer (no buffer of its own), so the count is
// exact at every call and the target's own buffering is left as it was.
#include "io/counting_stream.h"

namespace geolume::io {

CountingBuffer::CountingBuffer(std::streambuf* target, ByteProgress progress, uint64_t step)
    : target_(target), progress_(std::move(progress)), step_(step ? step : 1), next_(step_) {}

void CountingBuffer::counted(uint64_t n) {
  count_ += n;
  if (progress_ && count_ >= next_) {
    progress_(count_);
    next_ = (count_ / step_ + 1) * step_;
  }
}

CountingBuffer::int_type CountingBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (traits_type::eq_int_type(target_->sputc(traits_type::to_char_type(c)), traits_type::eof()))
    return traits_type::eof();
  counted(1);
  return c;
}

std::streamsize CountingBuffer::xsputn(const char* s, std::streamsize n) {
  const std::streamsize written = target_->sputn(s, n);
  if (written > 0) counted(uint64_t(written));
  return written;
}

int CountingBuffer::sync() {
  return target_->pubsync();
}

void writeCounted(std::ostream& out, const std::function<void(std::ostream&)>& write,
                  const ByteProgress& progress, uint64_t step) {
  if (!progress) {
    write(out);
    return;
  }
  CountingBuffer buffer(out.rdbuf(), progress, step);
  std::ostream counted(&buffer);
  write(counted);
  counted.flush();
  if (!counted) out.setstate(std::ios::badbit);
  progress(buffer.count());
}

}  // namespace geolume::io
