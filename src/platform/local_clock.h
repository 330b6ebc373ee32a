// The date and time of day on the local clock.
#pragma once

#include <ctime>

namespace platform {

struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;

  bool operator==(const LocalDateTime&) const = default;
};

// The broken-down local time of a moment.
LocalDateTime localDateTimeOf(std::time_t moment);
// Now, on the local clock.
LocalDateTime localDateTimeNow();

}  // namespace platform
