#include "platform/page_sync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cerrno>

// The page names why it could not write ("EACCES", "ENOSPC", any other text for the rest);
// the errno values come from here, as the program knows them.
// NOLINTBEGIN: the body is JavaScript, which clang-format would break apart.
// clang-format off
EM_ASYNC_JS(int, varkel_sync_through_page, (int fd, int eacces, int enospc, int eio), {
  const host = Module.varkelHost;
  const stream = FS.getStream(fd);
  if (!host || !host.flush || !stream) return 0;
  const failure = await host.flush(stream.path);
  return failure === "" ? 0 : failure === "EACCES" ? eacces : failure === "ENOSPC" ? enospc : eio;
});
// clang-format on
// NOLINTEND

namespace platform {

int syncThroughPage(int fd) {
  const int failure = varkel_sync_through_page(fd, EACCES, ENOSPC, EIO);
  if (failure == 0) return 0;
  errno = failure;
  return -1;
}

}  // namespace platform
#endif
