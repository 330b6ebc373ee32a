#include "support/cwd_guard.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace testsupport {

// std::filesystem rather than the platform layer, whose directory functions are under test.
CwdGuard::CwdGuard() : saved_(std::filesystem::current_path().string()) {}

CwdGuard::CwdGuard(const std::string& dir) : CwdGuard() {
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  if (ec) throw std::runtime_error("cannot enter " + dir + ": " + ec.message());
}

CwdGuard::~CwdGuard() {
  std::error_code ec;
  std::filesystem::current_path(saved_, ec);
}

}  // namespace testsupport
