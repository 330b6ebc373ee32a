// The picture libraries (libchafa with GLib, libsixel), bound on first use only, so a run that
// never shows a pixel picture never maps them.
#pragma once

#include <string>

#include "terminal/picture_library_api.h"

namespace terminal {

struct ChafaLibrary {
  ChafaCanvasConfigNew* canvas_config_new;
  ChafaCanvasConfigSetGeometry* canvas_config_set_geometry;
  ChafaCanvasConfigSetCellGeometry* canvas_config_set_cell_geometry;
  ChafaCanvasConfigSetPreprocessingEnabled* canvas_config_set_preprocessing_enabled;
  ChafaCanvasConfigSetPixelMode* canvas_config_set_pixel_mode;
  ChafaCanvasConfigSetCanvasMode* canvas_config_set_canvas_mode;
  ChafaCanvasConfigSetSymbolMap* canvas_config_set_symbol_map;
  ChafaCanvasConfigUnref* canvas_config_unref;
  ChafaSymbolMapNew* symbol_map_new;
  ChafaSymbolMapAddByTags* symbol_map_add_by_tags;
  ChafaSymbolMapUnref* symbol_map_unref;
  ChafaCanvasNew* canvas_new;
  ChafaCanvasDrawAllPixels* canvas_draw_all_pixels;
  ChafaCanvasPrint* canvas_print;
  ChafaCanvasUnref* canvas_unref;
  ChafaTermDbGetDefault* term_db_get_default;
  ChafaTermDbDetect* term_db_detect;
  ChafaTermDbGetFallbackInfo* term_db_get_fallback_info;
  ChafaTermInfoSupplement* term_info_supplement;
  ChafaTermInfoUnref* term_info_unref;
  GStringFree* string_free;
};

struct SixelLibrary {
  SixelOutputNew* output_new;
  SixelOutputUnref* output_unref;
  SixelDitherNew* dither_new;
  SixelDitherSetPalette* dither_set_palette;
  SixelDitherSetPixelformat* dither_set_pixelformat;
  SixelDitherSetDiffusionType* dither_set_diffusion_type;
  SixelDitherUnref* dither_unref;
  SixelEncode* encode;
};

// The bound library, loaded at the first call; nullptr when it cannot be loaded, with the
// reason (ASCII) in error.
const ChafaLibrary* chafaLibrary(std::string* error = nullptr);
const SixelLibrary* sixelLibrary(std::string* error = nullptr);

}  // namespace terminal
