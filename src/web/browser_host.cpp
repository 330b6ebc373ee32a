/*
 * Carries bytes, pictures and messages between the program's memory and the page's
 * Module.varkelHost object. The functions in namespace web turn C++ types into the pointers and
 * integers that the JavaScript bodies take. Terminal bytes and pixels are copied out of the heap,
 * so the page may keep them after the call returns. Only reading suspends the program.
 */
#include "web/browser_host.h"

#include <emscripten.h>

// The page's functions; each is looked up when called, so a page may replace them at any time.
// NOLINTBEGIN: the bodies are JavaScript, which clang-format would break apart.
// clang-format off
EM_JS(void, varkel_write_terminal, (const char* bytes, int length),
      { Module.varkelHost.write(HEAPU8.slice(bytes, bytes + length)); });

// The buffer must outlive the await, as it is filled only afterwards; the page must keep to
// capacity, since all it returns is copied.
EM_ASYNC_JS(int, varkel_read_terminal, (char* buffer, int capacity, int waitMs), {
  const bytes = await Module.varkelHost.read(capacity, waitMs);
  if (!bytes || bytes.length == 0) return 0;
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_JS(void, varkel_show_picture, (const uint8_t* pixels, int width, int height), {
  Module.varkelHost.showPicture(HEAPU8.slice(pixels, pixels + width * height), width, height);
});

// -1 means no notice, while 0 is an empty one.
EM_JS(int, varkel_take_notice, (char* buffer, int capacity), {
  const text = Module.varkelHost.takeNotice();
  if (text === null || text === undefined) return -1;
  return stringToUTF8(text, buffer, capacity);
});

EM_JS(void, varkel_hide_picture, (), { Module.varkelHost.hidePicture(); });

EM_JS(void, varkel_unsaved_work, (int unsaved), { Module.varkelHost.unsavedWork(unsaved != 0); });

// The length bounds the read, so message needs no terminating zero.
EM_JS(void, varkel_editor_ended, (const char* message, int length),
      { Module.varkelHost.ended(UTF8ToString(message, length)); });
// clang-format on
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

// stringToUTF8 counts its terminating zero in the capacity but not in its result, so a notice is
// cut to at most 1023 bytes. Without a notice, text stays unchanged.
bool takeNotice(std::string& text) {
  char buffer[1024];
  const int n = varkel_take_notice(buffer, sizeof buffer);
  if (n < 0) return false;
  text.assign(buffer, static_cast<size_t>(n));
  return true;
}

void tellUnsavedWork(bool unsaved) {
  varkel_unsaved_work(unsaved ? 1 : 0);
}

void editorEnded(std::string_view message) {
  varkel_editor_ended(message.data(), static_cast<int>(message.size()));
}

}  // namespace web
