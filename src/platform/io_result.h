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

}  // namespace platform
