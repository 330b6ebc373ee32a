// Tests that change the working directory put one of these first, so the next test starts where
// this one did whatever happens in between.
//
//   testsupport::TempDir dir;
//   testsupport::CwdGuard cwd(dir.path());  // declared after `dir`: leaves before it is removed
#pragma once

#include <string>

namespace testsupport {

class CwdGuard {
 public:
  // Remembers the working directory.
  CwdGuard();
  // Remembers it, then enters `dir` (throws std::runtime_error when it cannot).
  explicit CwdGuard(const std::string& dir);
  // Goes back to the remembered directory.
  ~CwdGuard();
  CwdGuard(const CwdGuard&) = delete;
  CwdGuard& operator=(const CwdGuard&) = delete;

  const std::string& saved() const { return saved_; }

 private:
  std::string saved_;
};

// Makes the working directory a new folder `name` inside `parent`, then removes that folder:
// the process stays in a directory that no longer exists, so asking for the current directory
// fails (ENOENT). Throws std::runtime_error when it cannot. Put a CwdGuard first.
void enterRemovedFolder(const std::string& parent, const std::string& name = "gone");

}  // namespace testsupport
