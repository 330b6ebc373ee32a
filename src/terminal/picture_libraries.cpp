/*
 * Loads libchafa and libsixel at run time and hands out tables of their functions. Each accessor
 * does its loading once, in the initializer of a function-local static, and keeps either a fully
 * bound table or the reason there is none, so a failure is not tried again. Binding goes through
 * Binder, which first asks loadingRefusal whether this process may load libraries at all; that
 * depends on linkedStatic and, for a static editor, on the system's libc. No handle is closed, so
 * the bound pointers stay usable for the rest of the run.
 */
#include "terminal/picture_libraries.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

namespace terminal {
namespace {

// Whether the editor was linked without a program interpreter, that is, static: its own
// program headers name none.
bool linkedStatic() {
  // The answer cannot change while the process runs, so the headers are walked once. Their address
  // and count come from the auxiliary vector, so no file has to be opened.
  static const bool noInterpreter = [] {
    const auto* headers = reinterpret_cast<const Elf64_Phdr*>(getauxval(AT_PHDR));
    const unsigned long count = getauxval(AT_PHNUM);
    for (unsigned long i = 0; headers != nullptr && i < count; ++i)
      if (headers[i].p_type == PT_INTERP) return false;
    // Also reached when getauxval gives no address: the editor then counts as static, the stricter
    // case, since loadingRefusal asks more of it.
    return true;
  }();
  return noInterpreter;
}

#if defined(VARKEL_LIBC_PATH) && defined(VARKEL_LIBC_BUILD_ID)
// The GNU build ID of an ELF file, in lower-case hex; "" when it has none or cannot be read.
std::string buildIdOf(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string id;
  Elf64_Ehdr header{};
  // Each pread names its own offset, and a short read counts as failure. The entry size must equal
  // Elf64_Phdr because the loop steps through the table by sizeof, not by e_phentsize.
  if (pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
      header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr)) {
    for (unsigned i = 0; i < header.e_phnum && id.empty(); ++i) {
      Elf64_Phdr segment{};
      const off_t at = static_cast<off_t>(header.e_phoff + i * sizeof segment);
      if (pread(fd, &segment, sizeof segment, at) != static_cast<ssize_t>(sizeof segment)) break;
      // A file may have several note segments, so one that does not fit is passed over rather than
      // ending the search. The limit bounds the buffer that a damaged header can ask for.
      if (segment.p_type != PT_NOTE || segment.p_filesz > 65536) continue;
      std::vector<unsigned char> notes(segment.p_filesz);
      if (pread(fd, notes.data(), notes.size(), static_cast<off_t>(segment.p_offset)) !=
          static_cast<ssize_t>(notes.size()))
        break;
      // A note is a 12-byte header, a name and a descriptor, the last two padded to four bytes.
      // With a 4-byte name and a 20-byte descriptor at n = 0, the name starts at 12, the
      // descriptor at 16 and the next note at 36.
      for (size_t n = 0; n + sizeof(Elf64_Nhdr) <= notes.size();) {
        Elf64_Nhdr note{};
        std::memcpy(&note, notes.data() + n, sizeof note);
        const size_t name = n + sizeof note;
        const size_t desc = name + ((note.n_namesz + 3) & ~3U);
        const size_t next = desc + ((note.n_descsz + 3) & ~3U);
        if (next > notes.size()) break;
        // The name size counts the terminating zero, so GNU takes four bytes and the comparison
        // includes the zero.
        if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
            std::memcmp(notes.data() + name, "GNU", 4) == 0) {
          static constexpr char kHex[] = "0123456789abcdef";
          for (size_t b = desc; b < desc + note.n_descsz; ++b) {
            // High half first, so 0xA7 becomes a7. The digits must stay lower-case, because
            // loadingRefusal compares the text exactly.
            id += kHex[notes[b] >> 4];
            id += kHex[notes[b] & 15];
          }
          // Leaves only the walk over the notes; a filled id then ends the segment loop through
          // its condition.
          break;
        }
        n = next;
      }
    }
  }
  close(fd);
  return id;
}
#endif

// A static editor may load libraries only with the very libc it was linked with (glibc's rule
// for dlopen there): the one whose build ID the build wrote in, loaded first by its path, so
// that the libraries take that one. "" when loading is safe, else why not.
const std::string& loadingRefusal() {
  static const std::string refusal = []() -> std::string {
    if (!linkedStatic()) return "";
#if defined(VARKEL_LIBC_PATH) && defined(VARKEL_LIBC_BUILD_ID)
    // The build ID is compared before dlopen, so a libc that does not match is not loaded. The
    // handle is dropped without dlclose, which keeps the libc mapped for the libraries that
    // follow.
    if (buildIdOf(VARKEL_LIBC_PATH) == VARKEL_LIBC_BUILD_ID &&
        dlopen(VARKEL_LIBC_PATH, RTLD_NOW | RTLD_LOCAL) != nullptr)
      return "";
#endif
    // One message covers a static editor built without the two macros, a libc with another build
    // ID and one that would not load.
    return "the system's C library is not the one varkel-editor was built with; rebuild it";
  }();
  return refusal;
}

// Binds every symbol of one library or none.
class Binder {
 public:
  // Leaves either a handle or an error, not both. RTLD_NOW makes a function the library cannot
  // resolve fail here instead of at a later call, and RTLD_LOCAL keeps its names out of the global
  // lookup.
  explicit Binder(const char* soname) : soname_(soname) {
    if (const std::string& refusal = loadingRefusal(); !refusal.empty()) {
      error_ = std::string("cannot load ") + soname + ": " + refusal;
      return;
    }
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) error_ = std::string("cannot load ") + soname;
  }
  // The cast takes its type from the slot; nothing checks that type against the library. Without a
  // handle the slot keeps its value, so callers null it first. Only the first missing name is
  // recorded, so one ok() after the last bind is enough.
  template <typename Fn>
  void operator()(Fn& slot, const char* name) {
    if (handle_ == nullptr) return;
    slot = reinterpret_cast<Fn>(dlsym(handle_, name));
    if (slot == nullptr && error_.empty()) error_ = std::string(soname_) + " lacks " + name;
  }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  // Not copied, so the text must outlive the binder; both callers pass literals.
  const char* soname_;
  void* handle_ = nullptr;
  std::string error_;
};

// Runs at every request, so later callers get the reason too. On success error is left alone, and
// pictureScreen relies on that when it takes an empty message for success. The result points into
// the caller's static, hence the reference parameter.
template <typename Library>
const Library* remember(const std::optional<Library>& library, const std::string& reason,
                        std::string* error) {
  if (!library && error != nullptr) *error = reason;
  return library ? &*library : nullptr;
}

}  // namespace

const ChafaLibrary* chafaLibrary(std::string* error) {
  // Must come before library, whose initializer writes to it.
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
    // Bound like the rest, so a library without it is refused, but kept out of the table because
    // it is called only here.
    ChafaSetNThreads* setThreads = nullptr;
    bind(setThreads, "chafa_set_n_threads");
    // A partly filled table is dropped, so whoever gets a pointer need not test its members.
    if (!bind.ok()) {
      reason = bind.error();
      return std::nullopt;
    }
    // A thread started by the loaded libc inside a static editor crashes: chafa then works on
    // the calling thread alone.
    if (linkedStatic() && setThreads != nullptr) setThreads(1);
    return l;
  }();
  return remember(library, reason, error);
}

// Works as chafaLibrary does, with a table and reason of its own, so either library can be missing
// while the other still serves.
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
