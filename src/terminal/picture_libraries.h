// The picture libraries (libchafa with GLib, libsixel), bound on first use only, so a run that
// never shows a pixel picture never maps them.
#pragma once

#include <chafa.h>
#include <sixel.h>

#include <string>

namespace terminal {

struct ChafaLibrary {
  decltype(&chafa_canvas_config_new) canvas_config_new;
  decltype(&chafa_canvas_config_set_geometry) canvas_config_set_geometry;
  decltype(&chafa_canvas_config_set_cell_geometry) canvas_config_set_cell_geometry;
  decltype(&chafa_canvas_config_set_preprocessing_enabled) canvas_config_set_preprocessing_enabled;
  decltype(&chafa_canvas_config_set_pixel_mode) canvas_config_set_pixel_mode;
  decltype(&chafa_canvas_config_set_canvas_mode) canvas_config_set_canvas_mode;
  decltype(&chafa_canvas_config_set_symbol_map) canvas_config_set_symbol_map;
  decltype(&chafa_canvas_config_unref) canvas_config_unref;
  decltype(&chafa_symbol_map_new) symbol_map_new;
  decltype(&chafa_symbol_map_add_by_tags) symbol_map_add_by_tags;
  decltype(&chafa_symbol_map_unref) symbol_map_unref;
  decltype(&chafa_canvas_new) canvas_new;
  decltype(&chafa_canvas_draw_all_pixels) canvas_draw_all_pixels;
  decltype(&chafa_canvas_print) canvas_print;
  decltype(&chafa_canvas_unref) canvas_unref;
  decltype(&chafa_term_db_get_default) term_db_get_default;
  decltype(&chafa_term_db_detect) term_db_detect;
  decltype(&chafa_term_db_get_fallback_info) term_db_get_fallback_info;
  decltype(&chafa_term_info_supplement) term_info_supplement;
  decltype(&chafa_term_info_unref) term_info_unref;
  decltype(&g_string_free) string_free;
};

struct SixelLibrary {
  decltype(&sixel_output_new) output_new;
  decltype(&sixel_output_unref) output_unref;
  decltype(&sixel_dither_new) dither_new;
  decltype(&sixel_dither_set_palette) dither_set_palette;
  decltype(&sixel_dither_set_pixelformat) dither_set_pixelformat;
  decltype(&sixel_dither_set_diffusion_type) dither_set_diffusion_type;
  decltype(&sixel_dither_unref) dither_unref;
  decltype(&sixel_encode) encode;
};

// The bound library, loaded at the first call; nullptr when it cannot be loaded, with the
// reason (ASCII) in error.
const ChafaLibrary* chafaLibrary(std::string* error = nullptr);
const SixelLibrary* sixelLibrary(std::string* error = nullptr);

}  // namespace terminal
