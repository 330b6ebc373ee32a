// Holds back the signals that ask a program to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT) while a
// file is being written, so that closing the terminal or a polite kill lets the write commit or
// roll back first; they act, as before, when the hold ends. Nests; one thread.
#pragma once

#include <signal.h>

namespace platform {

class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace platform
