#include "zlib.h"

#include <emscripten.h>

// NOLINTBEGIN: the body is JavaScript, which clang-format would break apart.
// clang-format off
EM_JS(unsigned, varkel_crc32, (unsigned crc, const unsigned char* bytes, unsigned length),
      { return CRC32.buf(HEAPU8.subarray(bytes, bytes + length), crc | 0) >>> 0; });
// clang-format on
// NOLINTEND

uLong crc32(uLong crc, const Bytef* buf, uInt len) {
  if (buf == nullptr) return 0;
  return varkel_crc32(static_cast<unsigned>(crc), buf, len);
}
