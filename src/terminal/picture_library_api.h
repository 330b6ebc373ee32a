// What the editor calls in libchafa (with GLib) and libsixel, declared here: the libraries are
// loaded at run time (picture_libraries.h), so building needs neither their headers nor GLib's.
// Only what is used is declared, under the libraries' own names; the handles are opaque. The
// enum values, GString's layout and the sixel constants are the libraries' ABI and follow
// libchafa 1.12.4 (libchafa.so.0), GLib 2.74 and libsixel 1.10.3 (libsixel.so.1).
#pragma once

#include <cstddef>

namespace terminal {

// GLib.
using gchar = char;
using gint = int;
using gboolean = int;
using guint8 = unsigned char;
#ifndef FALSE
// Macros ignore the namespace, so the guards keep these two from clashing with definitions that
// came earlier, such as GLib's own.
#define FALSE (0)
#endif
#ifndef TRUE
#define TRUE (!FALSE)
#endif
// GLib fills this in and the editor reads it directly, so the order and types of the fields must
// match GLib's. encodeWithChafa copies the text out and then gives the whole string back through
// string_free.
struct GString {
  gchar* str;
  // Bytes in str without the terminating zero.
  std::size_t len;
  // Part of the layout, though encodeWithChafa reads only str and len.
  std::size_t allocated_len;
};

// libchafa.
struct ChafaCanvasConfig;
struct ChafaCanvas;
struct ChafaSymbolMap;
struct ChafaTermDb;
struct ChafaTermInfo;

// The fixed int type keeps the arguments as wide as the C functions expect; the same holds for the
// enums below.
enum ChafaPixelMode : int {
  CHAFA_PIXEL_MODE_SYMBOLS = 0,
  CHAFA_PIXEL_MODE_KITTY = 2,
  CHAFA_PIXEL_MODE_ITERM2 = 3,
};
// encodeWithChafa pairs INDEXED_16 with symbols, so that cells name the terminal's own sixteen
// colours, and TRUECOLOR with the iTerm2 image.
enum ChafaCanvasMode : int {
  CHAFA_CANVAS_MODE_TRUECOLOR = 0,
  CHAFA_CANVAS_MODE_INDEXED_16 = 3,
};
// These are bits to be joined: BLOCK | SPACE is 8 | 1 = 9, which no enumerator names. The cast
// back to the enum is well defined because the underlying type is fixed.
enum ChafaSymbolTags : int {
  CHAFA_SYMBOL_TAG_SPACE = 1 << 0,
  CHAFA_SYMBOL_TAG_BLOCK = 1 << 3,
};
// Four bytes per pixel in the order red, green, blue, alpha, with the colours not multiplied by
// alpha.
enum ChafaPixelType : int {
  CHAFA_PIXEL_RGBA8_UNASSOCIATED = 4,
};

extern "C" {
using ChafaCanvasConfigNew = ChafaCanvasConfig*();
using ChafaCanvasConfigSetGeometry = void(ChafaCanvasConfig*, gint width, gint height);
using ChafaCanvasConfigSetCellGeometry = void(ChafaCanvasConfig*, gint cellWidth, gint cellHeight);
using ChafaCanvasConfigSetPreprocessingEnabled = void(ChafaCanvasConfig*, gboolean enabled);
using ChafaCanvasConfigSetPixelMode = void(ChafaCanvasConfig*, ChafaPixelMode);
using ChafaCanvasConfigSetCanvasMode = void(ChafaCanvasConfig*, ChafaCanvasMode);
using ChafaCanvasConfigSetSymbolMap = void(ChafaCanvasConfig*, const ChafaSymbolMap*);
using ChafaCanvasConfigUnref = void(ChafaCanvasConfig*);
using ChafaSymbolMapNew = ChafaSymbolMap*();
using ChafaSymbolMapAddByTags = void(ChafaSymbolMap*, ChafaSymbolTags);
using ChafaSymbolMapUnref = void(ChafaSymbolMap*);
using ChafaCanvasNew = ChafaCanvas*(const ChafaCanvasConfig*);
using ChafaCanvasDrawAllPixels = void(ChafaCanvas*, ChafaPixelType, const guint8* pixels,
                                      gint width, gint height, gint rowStride);
using ChafaCanvasPrint = GString*(ChafaCanvas*, ChafaTermInfo*);
using ChafaCanvasUnref = void(ChafaCanvas*);
using ChafaTermDbGetDefault = ChafaTermDb*();
using ChafaTermDbDetect = ChafaTermInfo*(ChafaTermDb*, gchar** environment);
using ChafaTermDbGetFallbackInfo = ChafaTermInfo*(ChafaTermDb*);
using ChafaTermInfoSupplement = void(ChafaTermInfo*, ChafaTermInfo* source);
using ChafaTermInfoUnref = void(ChafaTermInfo*);
using GStringFree = gchar*(GString*, gboolean freeSegment);
using ChafaSetNThreads = void(gint threads);
}

// libsixel.
struct sixel_output;
struct sixel_dither;
struct sixel_allocator;
using sixel_output_t = sixel_output;
using sixel_dither_t = sixel_dither;
using sixel_allocator_t = sixel_allocator;

using SIXELSTATUS = int;
// One bit marks failure, so a status other than zero can still be a success: 0x0001 passes, 0x1001
// does not. Comparing with zero would take the first for an error.
constexpr bool SIXEL_SUCCEEDED(SIXELSTATUS status) {
  return (status & 0x1000) == 0;
}
// The opposite of SIXEL_SUCCEEDED for every status. As a function it evaluates its argument once,
// so a library call can stand directly inside it.
constexpr bool SIXEL_FAILED(SIXELSTATUS status) {
  return (status & 0x1000) != 0;
}
// Each byte is an index into the palette given to the dither, which is why sixelOfPixels turns
// colours into register numbers before it encodes.
constexpr int SIXEL_PIXELFORMAT_PAL8 = 0x83;  // palette format (1 << 7), 8 bits per pixel
// No error is spread to neighbouring pixels, so flat areas and thin lines keep their exact
// colours.
constexpr int SIXEL_DIFFUSE_NONE = 0x1;

extern "C" {
using sixel_write_function = int (*)(char* data, int size, void* target);
using SixelOutputNew = SIXELSTATUS(sixel_output_t** output, sixel_write_function write,
                                   void* target, sixel_allocator_t*);
using SixelOutputUnref = void(sixel_output_t*);
using SixelDitherNew = SIXELSTATUS(sixel_dither_t** dither, int colours, sixel_allocator_t*);
using SixelDitherSetPalette = void(sixel_dither_t*, unsigned char* palette);
using SixelDitherSetPixelformat = void(sixel_dither_t*, int pixelFormat);
using SixelDitherSetDiffusionType = void(sixel_dither_t*, int diffusion);
using SixelDitherUnref = void(sixel_dither_t*);
using SixelEncode = SIXELSTATUS(unsigned char* pixels, int width, int height, int depth,
                                sixel_dither_t*, sixel_output_t*);
}

}  // namespace terminal
