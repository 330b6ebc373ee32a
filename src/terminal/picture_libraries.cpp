#include "terminal/picture_libraries.h"

#include <dlfcn.h>

#include <optional>

namespace terminal {
namespace {

// Binds every symbol of one library or none.
class Binder {
 public:
  explicit Binder(const char* soname) : soname_(soname) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) error_ = std::string("cannot load ") + soname;
  }
  template <typename Fn>
  void operator()(Fn& slot, const char* name) {
    if (handle_ == nullptr) return;
    slot = reinterpret_cast<Fn>(dlsym(handle_, name));
    if (slot == nullptr && error_.empty()) error_ = std::string(soname_) + " lacks " + name;
  }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  const char* soname_;
  void* handle_ = nullptr;
  std::string error_;
};

template <typename Library>
const Library* remember(const std::optional<Library>& library, const std::string& reason,
                        std::string* error) {
  if (!library && error != nullptr) *error = reason;
  return library ? &*library : nullptr;
}

}  // namespace

const ChafaLibrary* chafaLibrary(std::string* error) {
  static std::string reason;
  static const std::optional<ChafaLibrary> library = []() -> std::optional<ChafaLibrary> {
    Binder bind("libchafa.so.0");
    ChafaLibrary l{};
    bind(l.canvas_config_new, "chafa_canvas_config_new");
    bind(l.canvas_config_set_geometry, "chafa_canvas_config_set_geometry");
    bind(l.canvas_config_set_cell_geometry, "chafa_canvas_config_set_cell_geometry");
    bind(l.canvas_config_set_preprocessing_enabled,
         "chafa_canvas_config_set_preprocessing_enabled");
    bind(l.canvas_config_set_pixel_mode, "chafa_canvas_config_set_pixel_mode");
    bind(l.canvas_config_set_canvas_mode, "chafa_canvas_config_set_canvas_mode");
    bind(l.canvas_config_set_symbol_map, "chafa_canvas_config_set_symbol_map");
    bind(l.canvas_config_unref, "chafa_canvas_config_unref");
    bind(l.symbol_map_new, "chafa_symbol_map_new");
    bind(l.symbol_map_add_by_tags, "chafa_symbol_map_add_by_tags");
    bind(l.symbol_map_unref, "chafa_symbol_map_unref");
    bind(l.canvas_new, "chafa_canvas_new");
    bind(l.canvas_draw_all_pixels, "chafa_canvas_draw_all_pixels");
    bind(l.canvas_print, "chafa_canvas_print");
    bind(l.canvas_unref, "chafa_canvas_unref");
    bind(l.term_db_get_default, "chafa_term_db_get_default");
    bind(l.term_db_detect, "chafa_term_db_detect");
    bind(l.term_db_get_fallback_info, "chafa_term_db_get_fallback_info");
    bind(l.term_info_supplement, "chafa_term_info_supplement");
    bind(l.term_info_unref, "chafa_term_info_unref");
    bind(l.string_free, "g_string_free");  // GLib comes in as libchafa's dependency
    if (!bind.ok()) {
      reason = bind.error();
      return std::nullopt;
    }
    return l;
  }();
  return remember(library, reason, error);
}

const SixelLibrary* sixelLibrary(std::string* error) {
  static std::string reason;
  static const std::optional<SixelLibrary> library = []() -> std::optional<SixelLibrary> {
    Binder bind("libsixel.so.1");
    SixelLibrary l{};
    bind(l.output_new, "sixel_output_new");
    bind(l.output_unref, "sixel_output_unref");
    bind(l.dither_new, "sixel_dither_new");
    bind(l.dither_set_palette, "sixel_dither_set_palette");
    bind(l.dither_set_pixelformat, "sixel_dither_set_pixelformat");
    bind(l.dither_set_diffusion_type, "sixel_dither_set_diffusion_type");
    bind(l.dither_unref, "sixel_dither_unref");
    bind(l.encode, "sixel_encode");
    if (!bind.ok()) {
      reason = bind.error();
      return std::nullopt;
    }
    return l;
  }();
  return remember(library, reason, error);
}

}  // namespace terminal
