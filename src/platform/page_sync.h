// In a browser the editor's files live in the page's memory: an fsync there also writes the
// file, or the changed files of a synced folder, to the game folder the player opened in the
// page (nothing where no folder is open). Elsewhere an fsync is only an fsync.
#pragma once

namespace platform {

// 0, or -1 with errno set to why the page could not write (EACCES, ENOSPC, EIO).
#ifdef __EMSCRIPTEN__
int syncThroughPage(int fd);
#else
inline int syncThroughPage(int /*fd*/) {
  return 0;
}
#endif

}  // namespace platform
