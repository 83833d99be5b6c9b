// Chunk writer and reader. Lengths are written as a placeholder at BeginChunk and patched at
// EndChunk; the reader keeps a stack of open chunks with their byte ranges.
#include "host/chunk_io.h"

#include <algorithm>
#include <cassert>
#include <cstring>

void ISave::BeginChunk(uint16_t id) {
  open_.push_back(buf_.size());
  uint64_t zero = 0;
  Write(&id, sizeof id);
  Write(&zero, sizeof zero);
}

void ISave::EndChunk() {
  assert(!open_.empty());
  if (open_.empty()) return;
  size_t header = open_.back();
  open_.pop_back();
  uint64_t length = buf_.size() - header - kChunkHeaderBytes;
  std::memcpy(buf_.data() + header + 2, &length, sizeof length);
}

IOResult ISave::Write(const void* data, size_t bytes, size_t* written) {
  const auto* p = static_cast<const uint8_t*>(data);
  buf_.insert(buf_.end(), p, p + bytes);
  if (written) *written = bytes;
  return IOResult::kOk;
}

IOResult ISave::WriteString(const std::string& s) {
  uint32_t n = uint32_t(s.size());
  WriteValue(n);
  return Write(s.data(), s.size());
}

int32_t ISave::refIndex(ReferenceTarget* target) const {
  if (!target) return -1;
  auto it = std::find(table_.begin(), table_.end(), target);
  return it == table_.end() ? -1 : int32_t(it - table_.begin());
}

ILoad::ILoad(const uint8_t* data, size_t size) : data_(data), size_(size) {}

IOResult ILoad::OpenChunk() {
  size_t end = limit();
  if (pos_ == end) return IOResult::kEnd;
  if (end - pos_ < kChunkHeaderBytes) return IOResult::kError;
  uint16_t id;
  uint64_t length;
  std::memcpy(&id, data_ + pos_, sizeof id);
  std::memcpy(&length, data_ + pos_ + 2, sizeof length);
  size_t begin = pos_ + kChunkHeaderBytes;
  if (length > end - begin) return IOResult::kError;
  open_.push_back({id, begin, begin + size_t(length)});
  pos_ = begin;
  return IOResult::kOk;
}

uint16_t ILoad::CurChunkID() const {
  return open_.empty() ? 0 : open_.back().id;
}

uint64_t ILoad::CurChunkLength() const {
  return open_.empty() ? 0 : open_.back().end - open_.back().begin;
}

IOResult ILoad::CloseChunk() {
  if (open_.empty()) return IOResult::kError;
  pos_ = open_.back().end;
  open_.pop_back();
  return IOResult::kOk;
}

uint64_t ILoad::remaining() const {
  return limit() - pos_;
}

IOResult ILoad::Read(void* data, size_t bytes, size_t* read) {
  size_t n = std::min<size_t>(bytes, limit() - pos_);
  if (n) std::memcpy(data, data_ + pos_, n);
  pos_ += n;
  if (read) *read = n;
  return n == bytes ? IOResult::kOk : IOResult::kError;
}

IOResult ILoad::ReadString(std::string& s) {
  uint32_t n = 0;
  if (ReadValue(n) != IOResult::kOk || n > remaining()) return IOResult::kError;
  s.assign(reinterpret_cast<const char*>(data_ + pos_), n);
  pos_ += n;
  return IOResult::kOk;
}

ReferenceTarget* ILoad::refAt(int32_t index) const {
  return index >= 0 && size_t(index) < table_.size() ? table_[index] : nullptr;
}

namespace {

void addOnce(std::vector<std::string>& list, const std::string& what) {
  for (const std::string& c : list)
    if (c == what) return;
  list.push_back(what);
}

}  // namespace

void ILoad::noteClamped(const std::string& what) {
  addOnce(clamped_, what);
}

void ILoad::noteDropped(const std::string& what) {
  addOnce(dropped_, what);
}
