/*
 * Converts between local date-times and packed DOS stamps, and applies a stamp as a file's
 * last-write time. dosDateTime and fromDosDateTime are inverse bit packings. secondsOfDosStamp
 * unpacks through fromDosDateTime and lets mktime read the fields as local time.
 * setFileTimeFromDos uses that result to set only the modification time through an open
 * descriptor.
 */
#include "fileops/FileDate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace brisvane::fileops {

std::uint32_t dosDateTime(const LocalDateTime &t) {
  if (t.year < 1980 || t.year > 2107)
    return 0;
  // Year offset goes in bits 9-15, month in 5-8 and day in 0-4; for 1980-01-01 this is
  // (0<<9)|(1<<5)|1 = 33, so midnight that day packs to 33<<16.
  const std::uint32_t date = static_cast<std::uint32_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
  const std::uint32_t time = static_cast<std::uint32_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
  return date << 16 | time;
}

// Fields come back unchecked, so a stamp holding month 0 or minute 63 yields exactly those values.
LocalDateTime fromDosDateTime(std::uint32_t stamp) {
  LocalDateTime t;
  const std::uint32_t date = stamp >> 16, time = stamp & 0xFFFF;
  t.year = static_cast<int>(date >> 9) + 1980;
  t.month = static_cast<int>((date >> 5) & 15);
  t.day = static_cast<int>(date & 31);
  t.hour = static_cast<int>(time >> 11);
  t.minute = static_cast<int>((time >> 5) & 63);
  t.second = static_cast<int>(time & 31) * 2;
  return t;
}

std::optional<std::time_t> secondsOfDosStamp(std::uint32_t stamp) {
  if (stamp == 0)
    return std::nullopt;
  const LocalDateTime t = fromDosDateTime(stamp);
  std::tm local {};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  // -1 lets mktime decide whether daylight saving applies to that local time.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  if (seconds == static_cast<std::time_t>(-1))
    return std::nullopt;
  return seconds;
}

Result<void> setFileTimeFromDos(const std::string &path, std::uint32_t stamp) {
  const std::optional<std::time_t> seconds = secondsOfDosStamp(stamp);
  if (!seconds)
    return Error::fromErrno(EINVAL, path);
  // O_NONBLOCK: a FIFO without a reader fails instead of waiting for ever.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return Error::fromErrno(errno, path);
  // UTIME_OMIT leaves the access time untouched; only the second entry, the modification time, is
  // set, in whole seconds.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {*seconds, 0}};
  const int setError = ::futimens(fd, times) == 0 ? 0 : errno;
  // The descriptor is closed even when setting failed, and the setting error takes precedence over
  // a close error.
  const int closeError = ::close(fd) == 0 ? 0 : errno;
  if (setError != 0 || closeError != 0)
    return Error::fromErrno(setError != 0 ? setError : closeError, path);
  return {};
}

} // namespace brisvane::fileops
