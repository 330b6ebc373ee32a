/*
 * Saves the process's working directory on construction and restores it on destruction, and can
 * also leave the process inside a deleted folder.
 */
#include "support/cwd_guard.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace testsupport {

// std::filesystem rather than the platform layer, whose directory functions are under test.
CwdGuard::CwdGuard() : saved_(std::filesystem::current_path().string()) {}

// The delegated constructor has finished before this body runs, so a throw here still runs the
// destructor.
CwdGuard::CwdGuard(const std::string& dir) : CwdGuard() {
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  if (ec) throw std::runtime_error("cannot enter " + dir + ": " + ec.message());
}

CwdGuard::~CwdGuard() {
  std::error_code ec;
  std::filesystem::current_path(saved_, ec);
}

void enterRemovedFolder(const std::string& parent, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(parent) / name;
  std::error_code ec;
  // A folder that already exists is no error here, but the later remove fails if it holds
  // anything.
  std::filesystem::create_directory(folder, ec);
  if (!ec) std::filesystem::current_path(folder, ec);
  if (!ec) std::filesystem::remove(folder, ec);
  if (ec)
    throw std::runtime_error("cannot enter and remove " + folder.string() + ": " + ec.message());
}

}  // namespace testsupport
