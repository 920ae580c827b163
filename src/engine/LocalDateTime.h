// A file time as the comparison sees it: local wall-clock time, kept as a
// packed decimal yyyymmddhhmmss so that comparing two values orders them in
// time and equals comparing their "yyyymmddhhmmss" texts.
#pragma once

#include <cstdint>
#include <ctime>

namespace brisvane {

struct LocalDateTime {
  int year = 0;   // full year, e.g. 2024; may lie outside 1980..2107
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0; // 0..59
  int second = 0; // 0..59

  // yyyymmddhhmmss as one integer; 0 for the empty value.
  std::int64_t key() const {
    return ((((static_cast<std::int64_t>(year) * 100 + month) * 100 + day) * 100 + hour) * 100 +
            minute) * 100 + second;
  }
  static LocalDateTime fromKey(std::int64_t key);
  bool isMidnight() const { return hour == 0 && minute == 0 && second == 0; }
  friend bool operator==(const LocalDateTime &, const LocalDateTime &) = default;
};

// The local time of a POSIX time stamp, seconds rounded down to an even
// number (the grain of the file table). Never clamped to a year range.
LocalDateTime localTimeEvenSeconds(std::time_t seconds);
// Same, at full one-second precision.
LocalDateTime localTime(std::time_t seconds);

// Day number (days since 1899-12-30, the classic "date part" of a date-time
// value) and the fraction of the day; used by date-range criteria.
double toDateTimeValue(const LocalDateTime &t);

} // namespace brisvane
