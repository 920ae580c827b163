/*
 * Converts between the packed yyyymmddhhmmss key and its fields, turns POSIX stamps into local
 * wall-clock fields through localtime_r, and turns fields into a fractional day number for
 * date-range criteria.
 */
#include "engine/LocalDateTime.h"

namespace brisvane {

// Peels two decimal digits at a time from the right: 20240315123456 gives second 56, minute 34,
// hour 12, day 15, month 3, and year 2024 from what is left.
LocalDateTime LocalDateTime::fromKey(std::int64_t key) {
  LocalDateTime t;
  t.second = static_cast<int>(key % 100);
  key /= 100;
  t.minute = static_cast<int>(key % 100);
  key /= 100;
  t.hour = static_cast<int>(key % 100);
  key /= 100;
  t.day = static_cast<int>(key % 100);
  key /= 100;
  t.month = static_cast<int>(key % 100);
  t.year = static_cast<int>(key / 100);
  return t;
}

LocalDateTime localTime(std::time_t seconds) {
  std::tm tm{};
  // When localtime_r fails, the empty value (all fields 0, key 0) is returned.
  if (!localtime_r(&seconds, &tm))
    return {};
  return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

LocalDateTime localTimeEvenSeconds(std::time_t seconds) {
  LocalDateTime t = localTime(seconds);
  // Clearing the low bit rounds odd seconds down: 59 becomes 58.
  t.second &= ~1;
  return t;
}

namespace {
// Days from 0000-03-01 style civil calendar (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as months of the previous year, so a leap day falls at that year's
  // end.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
} // namespace

double toDateTimeValue(const LocalDateTime &t) {
  // 1899-12-30 is day 0; 1970-01-01 is day 25569.
  const std::int64_t days = daysFromCivil(t.year, static_cast<unsigned>(t.month),
                                          static_cast<unsigned>(t.day)) + 25569;
  // Example: 1970-01-01 12:00:00 gives 0 + 25569 days plus 43200 / 86400, that is 25569.5.
  return static_cast<double>(days) + (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
}

} // namespace brisvane
