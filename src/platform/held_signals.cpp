/*
 * Blocks the ending signals for an object's lifetime through the signal mask.
 */
#include "platform/held_signals.h"

#include <initializer_list>

namespace platform {

HeldSignals::HeldSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ending, sig);
  sigprocmask(SIG_BLOCK, &ending, &saved_);
}

HeldSignals::~HeldSignals() {
  // Restoring the saved mask, rather than unblocking, keeps an outer hold in force.
  sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace platform
