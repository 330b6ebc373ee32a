#include "platform/page_sync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cerrno>

// NOLINTBEGIN: the body is JavaScript, which clang-format would break apart.
// clang-format off
EM_ASYNC_JS(int, varkel_sync_through_page, (int fd), {
  const host = Module.varkelHost;
  const stream = FS.getStream(fd);
  if (!host || !host.flush || !stream) return 0;
  const failure = await host.flush(stream.path);
  return failure === "" ? 0 : failure === "EACCES" ? 1 : failure === "ENOSPC" ? 2 : 3;
});
// clang-format on
// NOLINTEND

namespace platform {

int syncThroughPage(int fd) {
  switch (varkel_sync_through_page(fd)) {
    case 0:
      return 0;
    case 1:
      errno = EACCES;
      return -1;
    case 2:
      errno = ENOSPC;
      return -1;
    default:
      errno = EIO;
      return -1;
  }
}

}  // namespace platform
#endif
