// Converts many POSIX time stamps to local time with the results of
// localtime_r but without calling it for every stamp: the UTC offset of each
// one-hour window is looked up once and reused while it is known to hold for
// the whole window. Not thread-safe; one instance per walk.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>

#include "engine/LocalDateTime.h"

namespace brisvane {

class LocalTimeCache {
public:
  LocalDateTime localTime(std::time_t seconds);
  LocalDateTime localTimeEvenSeconds(std::time_t seconds) {
    LocalDateTime t = localTime(seconds);
    t.second &= ~1;
    return t;
  }

private:
  struct Window {
    std::int64_t hour = INT64_MIN; // seconds / 3600, rounded down
    long offset = 0;               // seconds east of UTC
    bool uniform = false;          // offset holds for the whole window
  };
  const Window &window(std::int64_t hour);
  std::array<Window, 256> windows_{};
};

} // namespace brisvane
