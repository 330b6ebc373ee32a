// What the editor asks of the page that holds it: the page's xterm.js terminal, its input and
// its picture canvas. The page provides these as Module.varkelHost (page/editor-page.js).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace web {

// Bytes for the terminal, as a terminal would be sent them.
void writeTerminal(std::string_view bytes);
// Waits for what the terminal sends (keys, mouse reports, pastes) for at most waitMs
// milliseconds (-1: as long as it takes) and copies up to `capacity` bytes of it into buffer.
// Returns how many; 0 when the time ran out. The browser runs meanwhile.
int readTerminal(char* buffer, int capacity, int waitMs);
// Shows a picture of palette indices (0-15, row-major) above the terminal, and takes it away.
void showPicture(const uint8_t* pixels, int width, int height);
void hidePicture();
// What the page has to tell the player (a folder it could not open), in UTF-8, one at a time;
// false when there is nothing. The page wakes readTerminal when it has something.
bool takeNotice(std::string& text);
// Whether the editor holds edits not yet saved, told whenever that changes: the page asks
// before the tab is closed or reloaded while it does.
void tellUnsavedWork(bool unsaved);
// The editor has ended: the page says so.
void editorEnded(std::string_view message);

}  // namespace web
