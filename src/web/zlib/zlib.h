// The one zlib function the editor calls, for the browser build, where no zlib is compiled in:
// the page's CRC-32 library (npm's crc-32) computes it.
#pragma once

typedef unsigned long uLong;
typedef unsigned int uInt;
typedef unsigned char Bytef;
#define Z_NULL 0

// zlib's crc32: the running CRC-32 of `crc` carried on over len bytes; buf null gives 0.
uLong crc32(uLong crc, const Bytef* buf, uInt len);
