/*
 * Breaks a moment into local calendar fields.
 */
#include "platform/local_clock.h"

namespace platform {

LocalDateTime localDateTimeOf(std::time_t moment) {
  std::tm tm{};
  // Failure gives all zeros, a month and day no real date has.
  if (localtime_r(&moment, &tm) == nullptr) return {};
  // tm_year 124 with tm_mon 0 becomes 2024, month 1.
  return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

LocalDateTime localDateTimeNow() {
  return localDateTimeOf(std::time(nullptr));
}

}  // namespace platform
