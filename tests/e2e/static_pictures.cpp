// The picture libraries as a static program loads them, linked as the lean editor is:
//
//   static_pictures loads     sixel, chafa's symbols and an iTerm2 image all come out (chafa
//                             on one thread: a thread of the loaded libc would crash here)
//   static_pictures refuses   built with another libc's build ID: neither library is loaded,
//                             and each picture says why
//
// Exit status 0 when it is so, 77 where the libraries are not installed; otherwise 1 with what
// differed.
#include <cstdio>
#include <cstring>
#include <string>

#include "terminal/picture_view.h"

namespace {

forms::IndexedPicture stripes() {
  forms::IndexedPicture picture;
  picture.width = 64;
  picture.height = 48;
  for (int i = 0; i < picture.width * picture.height; ++i)
    picture.pixels.push_back(static_cast<uint8_t>((i / 7) % 16));
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  const bool loads = argc == 2 && std::strcmp(argv[1], "loads") == 0;
  if (!loads && !(argc == 2 && std::strcmp(argv[1], "refuses") == 0)) {
    std::fputs("usage: static_pictures loads|refuses\n", stderr);
    return 2;
  }
  const forms::IndexedPicture picture = stripes();
  int failures = 0;
  for (const auto& [mode, name] : {std::pair{terminal::PictureMode::Sixel, "sixel"},
                                   std::pair{terminal::PictureMode::Symbols, "symbols"},
                                   std::pair{terminal::PictureMode::Iterm2, "iTerm2"}}) {
    std::string error;
    const std::string bytes = terminal::encodePicture(picture, mode, 20, 10, 10, 20, &error);
    const bool refused =
        bytes.empty() &&
        error.find("is not the one varkel-editor was built with") != std::string::npos;
    if (loads && error.find("cannot load") == 0 && !refused) {
      std::fprintf(stderr, "%s: %s; skipped\n", name, error.c_str());
      return 77;
    }
    if (loads ? bytes.empty() || !error.empty() : !refused) {
      std::fprintf(stderr, "%s: %zu bytes, error \"%s\"\n", name, bytes.size(), error.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
