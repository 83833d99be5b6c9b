// Fuzzes the chunk reader (host/chunk_io) on raw bytes. The bytes are walked as a chunk tree:
// a chunk of even id holds further chunks, one of odd id raw data read in pieces whose kind
// (values, strings, whole remainder, nothing) the id picks. Every call is checked against a
// plain model of the format kept beside the reader (position, open chunk ends), so a reader
// that reads past its chunk, or misreports an id, length or result, aborts. A stream that
// parses cleanly must come back byte for byte when the tree is written again with ISave.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/chunk_io.h"

namespace {

[[noreturn]] void fail(const char* what, size_t at) {
  std::fprintf(stderr, "fuzz_chunk_reader: %s (model position %zu)\n", what, at);
  std::abort();
}

// What was read, for writing it back.
struct Node {
  uint16_t id = 0;
  std::vector<uint8_t> data;  // a raw chunk's payload
  std::vector<Node> children;
};

// The format as plainly as it can be said: 2-byte id, 8-byte length, payload, within the
// bytes of the chunk that holds it.
struct Model {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  std::vector<size_t> ends;
  size_t limit() const { return ends.empty() ? size : ends.back(); }
};

constexpr int kMaxDepth = 64;

class Walker {
 public:
  Walker(const uint8_t* data, size_t size) : in_(data, size), m_{data, size, 0, {}} {}

  // Reads the chunks of the level open now; false when a header was refused.
  bool level(std::vector<Node>& out, int depth) {
    for (;;) {
      const IOResult r = in_.OpenChunk();
      const IOResult expect = expectOpen();
      if (r != expect) fail("OpenChunk result", m_.pos);
      if (r == IOResult::kEnd) return true;
      if (r == IOResult::kError) return false;
      uint16_t id;
      uint64_t length;
      std::memcpy(&id, m_.data + m_.pos, 2);
      std::memcpy(&length, m_.data + m_.pos + 2, 8);
      m_.pos += kChunkHeaderBytes;
      m_.ends.push_back(m_.pos + size_t(length));
      if (in_.CurChunkID() != id) fail("CurChunkID", m_.pos);
      if (in_.CurChunkLength() != length) fail("CurChunkLength", m_.pos);
      if (in_.openChunks() != int(m_.ends.size())) fail("openChunks", m_.pos);
      checkRemaining();

      Node node;
      node.id = id;
      bool clean = true;
      if (id % 2 == 0 && depth < kMaxDepth)
        clean = level(node.children, depth + 1);
      else
        clean = raw(node, id >> 1);
      if (in_.CloseChunk() != IOResult::kOk) fail("CloseChunk", m_.pos);
      m_.pos = m_.ends.back();
      m_.ends.pop_back();
      checkRemaining();
      out.push_back(std::move(node));
      clean_ = clean_ && clean;
    }
  }

  bool clean() const { return clean_; }
  int openChunks() const { return in_.openChunks(); }
  IOResult close() { return in_.CloseChunk(); }

 private:
  IOResult expectOpen() const {
    const size_t end = m_.limit();
    if (m_.pos == end) return IOResult::kEnd;
    if (end - m_.pos < kChunkHeaderBytes) return IOResult::kError;
    uint64_t length;
    std::memcpy(&length, m_.data + m_.pos + 2, 8);
    return length > end - m_.pos - kChunkHeaderBytes ? IOResult::kError : IOResult::kOk;
  }

  void checkRemaining() const {
    if (in_.remaining() != m_.limit() - m_.pos) fail("remaining", m_.pos);
  }

  // Reads up to bytes through Read and checks count, result and contents against the model.
  void readBytes(size_t bytes, Node& node) {
    std::vector<uint8_t> buf(bytes + 1, 0xa5);
    size_t got = ~size_t(0);
    const IOResult r = in_.Read(buf.data(), bytes, &got);
    const size_t left = m_.limit() - m_.pos;
    const size_t n = std::min(bytes, left);
    if (got != n) fail("Read count", m_.pos);
    if (r != (n == bytes ? IOResult::kOk : IOResult::kError)) fail("Read result", m_.pos);
    if (n && std::memcmp(buf.data(), m_.data + m_.pos, n) != 0) fail("Read bytes", m_.pos);
    if (buf[bytes] != 0xa5) fail("Read wrote past the count", m_.pos);
    node.data.insert(node.data.end(), m_.data + m_.pos, m_.data + m_.pos + n);
    m_.pos += n;
    checkRemaining();
  }

  void readString(Node& node) {
    const size_t left = m_.limit() - m_.pos;
    std::string s = "unchanged";
    const IOResult r = in_.ReadString(s);
    uint32_t n = 0;
    if (left < 4) {
      // The count is cut short: what there was of it is consumed.
      if (r != IOResult::kError) fail("ReadString of a short count", m_.pos);
      node.data.insert(node.data.end(), m_.data + m_.pos, m_.data + m_.pos + left);
      m_.pos += left;
    } else {
      std::memcpy(&n, m_.data + m_.pos, 4);
      if (n > left - 4) {
        if (r != IOResult::kError) fail("ReadString past the chunk", m_.pos);
        node.data.insert(node.data.end(), m_.data + m_.pos, m_.data + m_.pos + 4);
        m_.pos += 4;
      } else {
        if (r != IOResult::kOk || s.size() != n ||
            std::memcmp(s.data(), m_.data + m_.pos + 4, n) != 0)
          fail("ReadString", m_.pos);
        node.data.insert(node.data.end(), m_.data + m_.pos, m_.data + m_.pos + 4 + n);
        m_.pos += 4 + n;
      }
    }
    checkRemaining();
  }

  // A raw chunk: kind 0 values of 1, 2, 4 and 8 bytes in turn, 1 strings, 2 the remainder at
  // once, 3 nothing (CloseChunk skips it). Only a payload read to its end can be written back.
  bool raw(Node& node, uint16_t kindBits) {
    const int kind = kindBits & 3;
    static constexpr size_t kSizes[] = {1, 2, 4, 8};
    size_t k = 0;
    while (kind != 3 && m_.limit() > m_.pos) {
      if (kind == 0) {
        readBytes(kSizes[k++ % 4], node);
      } else if (kind == 1) {
        readString(node);
      } else {
        readBytes(size_t(m_.limit() - m_.pos), node);
      }
    }
    if (kind == 0 || kind == 2) {
      // A read at the end gives nothing and says so.
      Node scratch;
      readBytes(1, scratch);
    }
    return m_.limit() == m_.pos;
  }

  ILoad in_;
  Model m_;
  bool clean_ = true;
};

void write(ISave& s, const std::vector<Node>& nodes) {
  for (const Node& n : nodes) {
    s.BeginChunk(n.id);
    if (n.children.empty())
      s.Write(n.data.data(), n.data.size());
    else
      write(s, n.children);
    s.EndChunk();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Walker w(data, size);
  std::vector<Node> top;
  const bool complete = w.level(top, 0);
  if (w.openChunks() != 0) fail("chunks left open", size);
  if (w.close() != IOResult::kError) fail("CloseChunk with none open", size);
  if (complete && w.clean()) {
    ISave s;
    write(s, top);
    if (s.openChunks() != 0) fail("ISave left chunks open", size);
    if (s.bytes().size() != size || (size && std::memcmp(s.bytes().data(), data, size) != 0))
      fail("written tree differs from the input", size);
  }
  return 0;
}
