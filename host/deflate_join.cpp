// The stream is decoded once into scratch with inflate(Z_BLOCK): each return at a block boundary
// gives the bit where the next block's header starts (bytes taken x 8 less the bits inflate holds
// unused), and the return after the final block, before inflate skips its padding, the bit after
// its end-of-block code. The first
// header bit of a block is its final-block flag.
#include "host/deflate_join.h"

#include <zlib.h>

namespace deflate_join {

bool makeContinuable(std::vector<uint8_t>& stream, std::vector<uint8_t>& scratch) {
  if (stream.empty()) return false;
  if (scratch.size() < (size_t(1) << 16)) scratch.resize(size_t(1) << 16);
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) return false;
  zs.next_in = stream.data();
  zs.avail_in = static_cast<uInt>(stream.size());
  // The bits inflate has taken and not used are the low six of data_type.
  auto bitAt = [&] {
    return (static_cast<uint64_t>(zs.next_in - stream.data()) << 3) -
           static_cast<uint64_t>(zs.data_type & 63);
  };
  uint64_t lastHeader = 0, end = 0;
  for (;;) {
    zs.next_out = scratch.data();
    zs.avail_out = static_cast<uInt>(scratch.size());
    if (inflate(&zs, Z_BLOCK) != Z_OK) break;
    if (!(zs.data_type & 128)) continue;
    // At a block's end: the final one's (its padding not yet skipped), or the next header.
    if (zs.data_type & 64) {
      end = bitAt();
      break;
    }
    lastHeader = bitAt();
  }
  inflateEnd(&zs);
  if (end == 0 || ((end + 7) >> 3) != stream.size()) return false;
  const uint8_t flag = uint8_t(1u << (lastHeader & 7));
  if (!(stream[lastHeader >> 3] & flag)) return false;
  stream[lastHeader >> 3] &= uint8_t(~flag);
  // Bits past the end are zero, so they begin the empty stored block's header (three zero
  // bits: not final, stored); a header that does not fit takes one more zero byte. Its length
  // 0 and the length's complement follow on the byte boundary.
  stream.resize(size_t((end + 7) >> 3));
  const unsigned used = unsigned(end & 7);
  if (used != 0) stream.back() &= uint8_t((1u << used) - 1);
  const unsigned spare = used == 0 ? 0 : 8 - used;
  if (spare < 3) stream.push_back(0);
  for (const uint8_t b : {0x00, 0x00, 0xff, 0xff}) stream.push_back(b);
  return true;
}

}  // namespace deflate_join
