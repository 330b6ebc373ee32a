#include "platform/held_folder.h"

#include <fcntl.h>

#include <utility>

#include "platform/descriptor_calls.h"

namespace platform {

HeldFolder HeldFolder::current(IoResult* result) {
  // O_PATH: a folder one may enter but not read is held all the same.
  const int fd = fd::retrying([] { return sys::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0 && result) *result = fd::failure(errno);
  return HeldFolder(fd);
}

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) sys::close(fd_);
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) sys::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

IoResult HeldFolder::enter() const {
  if (fd_ < 0) return fd::failure(EBADF);
  return sys::fchdir(fd_) == 0 ? IoResult{} : fd::failure(errno);
}

FolderVisit::FolderVisit(const HeldFolder& folder) : back_(HeldFolder::current(&entered_)) {
  if (back_.held()) entered_ = folder.enter();
}

IoResult FolderVisit::leave() {
  if (left_ || !back_.held() || !entered_) return {};
  left_ = true;
  return back_.enter();
}

FolderVisit::~FolderVisit() {
  // Whoever needs to tell a failure calls leave() first.
  (void)leave();
}

}  // namespace platform
