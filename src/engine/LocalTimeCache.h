// Converts many POSIX time stamps to local time with the results of
// localtime_r but without calling it for every stamp: the UTC offset of each
// day (UTC) is looked up once and reused while it is known to hold for the
// whole day. Not thread-safe; one instance per walk.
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
    std::int64_t day = INT64_MIN; // seconds / 86400, rounded down
    std::int32_t offset = 0;      // seconds east of UTC
    bool uniform = false;         // offset holds for the whole window
  };
  const Window &window(std::int64_t day);
  // Files of a tree carry times from many days (years of them): enough
  // windows that each day is looked up about once.
  std::array<Window, 4096> windows_{};
};

} // namespace brisvane
