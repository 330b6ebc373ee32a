// Kills an operation at each of its system calls in turn, as a crash or a kill from outside
// would end it, so a test can show what every possible end leaves on disk.
//
//   const KillWalk walk = walkKills([&] { writeShipFile(path, data); },
//                                  [&](int step) { EXPECT_TRUE(oldOrNew(path)); });
//
// Each run is a forked child that dies by SIGKILL just before step n; the parent then looks.
#pragma once

#include <functional>

namespace testsupport {

struct KillWalk {
  int killed = 0;         // runs that died before their step
  bool finished = false;  // the last run ran to its end (the walk passed every step)
};

// Runs `operation` in a child killed before step 1, 2, ... until one finishes; after each kill
// `afterKill(step)` runs in the parent. `prepare` (in the parent, before every run) lays out
// the files afresh. Gives up after `limit` steps.
KillWalk walkKills(const std::function<void()>& prepare, const std::function<void()>& operation,
                   const std::function<void(int step)>& afterKill, int limit = 5000);

}  // namespace testsupport
