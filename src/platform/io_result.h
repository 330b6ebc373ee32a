// Outcome of a platform operation that can fail: an empty error means success; otherwise a
// short reason for the user.
#pragma once

#include <cerrno>
#include <string>

namespace platform {

struct IoResult {
  std::string error;
  int code = 0;  // the errno behind error, where a caller needs to tell failures apart
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
  // The failure was that the file or folder is not there.
  bool notThere() const { return code == ENOENT || code == ENOTDIR; }
};

// A short reason for the user for an errno value ("No such file", "Disk full", ...).
std::string errorText(int err);

}  // namespace platform
