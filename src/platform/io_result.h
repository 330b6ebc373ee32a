// Outcome of a platform operation that can fail: an empty error means success; otherwise a
// short reason for the user.
#pragma once

#include <string>

namespace platform {

struct IoResult {
  std::string error;
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

// A short reason for the user for an errno value ("No such file", "Disk full", ...).
std::string errorText(int err);

}  // namespace platform
