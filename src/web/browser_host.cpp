#include "web/browser_host.h"

#include <emscripten.h>

// The page's functions; each is looked up when called, so a page may replace them at any time.
// NOLINTBEGIN: the bodies are JavaScript.
EM_JS(void, varkel_write_terminal, (const char* bytes, int length), {
  Module.varkelHost.write(HEAPU8.slice(bytes, bytes + length));
});

EM_ASYNC_JS(int, varkel_read_terminal, (char* buffer, int capacity, int waitMs), {
  const bytes = await Module.varkelHost.read(capacity, waitMs);
  if (!bytes || bytes.length == 0) return 0;
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_JS(void, varkel_show_picture, (const uint8_t* pixels, int width, int height), {
  Module.varkelHost.showPicture(HEAPU8.slice(pixels, pixels + width * height), width, height);
});

EM_JS(void, varkel_hide_picture, (), { Module.varkelHost.hidePicture(); });

EM_JS(void, varkel_editor_ended, (const char* message, int length), {
  Module.varkelHost.ended(UTF8ToString(message, length));
});
// NOLINTEND

namespace web {

void writeTerminal(std::string_view bytes) {
  if (!bytes.empty()) varkel_write_terminal(bytes.data(), static_cast<int>(bytes.size()));
}

int readTerminal(char* buffer, int capacity, int waitMs) {
  return varkel_read_terminal(buffer, capacity, waitMs);
}

void showPicture(const uint8_t* pixels, int width, int height) {
  varkel_show_picture(pixels, width, height);
}

void hidePicture() {
  varkel_hide_picture();
}

void editorEnded(std::string_view message) {
  varkel_editor_ended(message.data(), static_cast<int>(message.size()));
}

}  // namespace web
