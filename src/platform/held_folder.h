// A folder held open by a descriptor, so that it can be entered again however deep it lies:
// a path to a file deeper than PATH_MAX cannot be opened, its name in its own folder can.
#pragma once

#include "platform/io_result.h"

namespace platform {

class HeldFolder {
 public:
  // The current folder; not held(), with the reason in `result`, when it cannot be opened.
  static HeldFolder current(IoResult* result = nullptr);

  HeldFolder() = default;
  ~HeldFolder();
  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  bool held() const { return fd_ >= 0; }
  // Makes it the current folder.
  IoResult enter() const;

 private:
  explicit HeldFolder(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// A stay in a held folder: entered at once, and left for the folder that was current before
// (held too, so that one may lie at any depth as well) by leave() or at the end of the scope.
// Nothing is entered when the current folder cannot be held to come back to.
class FolderVisit {
 public:
  explicit FolderVisit(const HeldFolder& folder);
  ~FolderVisit();
  FolderVisit(const FolderVisit&) = delete;
  FolderVisit& operator=(const FolderVisit&) = delete;

  // Whether the folder is current now, or why not.
  const IoResult& entered() const { return entered_; }
  // Makes the folder current before current again, once; why it could not be, if so.
  IoResult leave();

 private:
  IoResult entered_;  // before back_, which is made with it
  HeldFolder back_;
  bool left_ = false;
};

}  // namespace platform
