// Joining raw deflate streams compressed independently (the PNG encoder's parallel bands): a
// whole-buffer compressor ends every stream with a final block and a partial last byte, so a
// stream that is to be followed by another has its final-block bit cleared and is closed with an
// empty stored block on a byte boundary, as a zlib sync flush ends its output. The bit positions
// come from zlib's inflate stopping at each block boundary (Z_BLOCK).
#pragma once

#include <cstdint>
#include <vector>

namespace deflate_join {

// Makes the complete raw deflate stream in stream (exactly its bytes) continuable: afterwards
// any raw deflate stream may follow it, and the two decode as one to both outputs in order.
// scratch receives decoded bytes and is reused between calls. False, leaving stream unusable,
// when it is not one valid deflate stream.
bool makeContinuable(std::vector<uint8_t>& stream, std::vector<uint8_t>& scratch);

}  // namespace deflate_join
