// Chunked save and load. A chunk is a 16-bit id, a 64-bit payload length and the payload, all
// little-endian; a payload holds raw bytes or further chunks, as its writer chose. ISave builds
// the bytes in memory and patches each length at EndChunk; ILoad reads a buffer and never reads
// past the chunk it has open, so a damaged length is caught, not followed.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "host/api.h"
#include "host/reference.h"

static_assert(std::endian::native == std::endian::little, "chunk files are little-endian");

constexpr size_t kChunkHeaderBytes = 10;

class GEOLUME_HOST_API ISave {
 public:
  void BeginChunk(uint16_t id);
  void EndChunk();
  IOResult Write(const void* data, size_t bytes, size_t* written = nullptr);
  template <typename T>
  IOResult WriteValue(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    return Write(&v, sizeof v);
  }
  // A 32-bit byte count, then the bytes.
  IOResult WriteString(const std::string& s);

  const std::vector<uint8_t>& bytes() const { return buf_; }
  int openChunks() const { return int(open_.size()); }

  // The scene file's table of saved targets: parameter blocks write references as indices.
  void setTargetTable(std::vector<ReferenceTarget*> table) { table_ = std::move(table); }
  // Index of target in the table, -1 for null or a target that is not saved.
  int32_t refIndex(ReferenceTarget* target) const;

 private:
  std::vector<uint8_t> buf_;
  std::vector<size_t> open_;  // offsets of the open chunks' headers
  std::vector<ReferenceTarget*> table_;
};

class GEOLUME_HOST_API ILoad {
 public:
  // Reads data[0 .. size); the buffer must outlive the reader.
  ILoad(const uint8_t* data, size_t size);

  // Opens the next chunk within the one open now (or at the top level). kEnd when there is none
  // left; kError when a header is cut short or claims more bytes than its parent holds.
  IOResult OpenChunk();
  uint16_t CurChunkID() const;
  uint64_t CurChunkLength() const;  // payload bytes
  // Skips what is left of the open chunk.
  IOResult CloseChunk();
  // Reads within the open chunk; kError (with *read set) when fewer bytes are left.
  IOResult Read(void* data, size_t bytes, size_t* read = nullptr);
  template <typename T>
  IOResult ReadValue(T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    return Read(&v, sizeof v);
  }
  IOResult ReadString(std::string& s);
  // Bytes left in the open chunk.
  uint64_t remaining() const;
  int openChunks() const { return int(open_.size()); }

  void setTargetTable(std::vector<ReferenceTarget*> table) { table_ = std::move(table); }
  // The target at index, null for -1 or an index out of the table.
  ReferenceTarget* refAt(int32_t index) const;

  // Values the readers brought into range while loading ("Class.parameter", each once).
  void noteClamped(const std::string& what);
  const std::vector<std::string>& clamped() const { return clamped_; }
  // Data the readers dropped as damaged while the rest loaded ("Class sculpt grid", each once).
  void noteDropped(const std::string& what);
  const std::vector<std::string>& dropped() const { return dropped_; }

 private:
  struct Open {
    uint16_t id;
    size_t begin;  // first payload byte
    size_t end;    // one past the last
  };
  size_t limit() const { return open_.empty() ? size_ : open_.back().end; }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::vector<Open> open_;
  std::vector<ReferenceTarget*> table_;
  std::vector<std::string> clamped_;
  std::vector<std::string> dropped_;
};
