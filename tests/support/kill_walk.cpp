/*
 * Forks one child per step and judges it by how it ended: SIGKILL means the step was reached, exit
 * 0 means the operation finished first, and anything else is a test failure. An operation of three
 * steps gives killed == 3 and finishes in the fourth run.
 */
#include "support/kill_walk.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/fault_injection.h"

namespace testsupport {

KillWalk walkKills(const std::function<void()>& prepare, const std::function<void()>& operation,
                   const std::function<void(int step)>& afterKill, int limit) {
  KillWalk walk;
  for (int step = 1; step <= limit; ++step) {
    prepare();
    const pid_t child = fork();
    if (child == 0) {
      platform::faults::killBeforeStep(step);
      operation();
      // Skips the exit handlers and buffered output the child inherited from the parent.
      _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
      ADD_FAILURE() << "the child of step " << step << " could not be run";
      return walk;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      walk.finished = true;
      return walk;
    }
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
      ADD_FAILURE() << "the child of step " << step << " ended otherwise (status " << status << ")";
      return walk;
    }
    ++walk.killed;
    afterKill(step);
  }
  ADD_FAILURE() << "the operation did not finish within " << limit << " steps";
  return walk;
}

}  // namespace testsupport
