#include "engine/LocalTimeCache.h"

namespace brisvane {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Calendar fields of `seconds` taken as UTC (Howard Hinnant's civil_from_days).
LocalDateTime fieldsOf(std::int64_t seconds) {
  const std::int64_t days = floorDiv(seconds, 86400);
  const std::int64_t secondOfDay = seconds - days * 86400;
  const std::int64_t z = days + 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = yoe + era * 400 + (month <= 2);
  return LocalDateTime{static_cast<int>(year),
                       month,
                       day,
                       static_cast<int>(secondOfDay / 3600),
                       static_cast<int>(secondOfDay / 60 % 60),
                       static_cast<int>(secondOfDay % 60)};
}

// localtime_r's answer and the offset it used; false when it has none.
bool probe(std::time_t seconds, LocalDateTime &fields, long &offset) {
  std::tm tm{};
  if (!localtime_r(&seconds, &tm))
    return false;
  fields = LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                         tm.tm_hour,        tm.tm_min,     tm.tm_sec};
  offset = tm.tm_gmtoff;
  return true;
}

} // namespace

const LocalTimeCache::Window &LocalTimeCache::window(std::int64_t day) {
  Window &w = windows_[static_cast<std::size_t>(day) % windows_.size()];
  if (w.day == day)
    return w;
  w.day = day;
  w.uniform = false;
  // The offset holds for the window when it is the same at both ends and
  // every six hours between (no time zone changes its offset and back within
  // six hours), and the offset arithmetic reproduces localtime_r at the ends
  // (time zones that count leap seconds fail this test and are converted
  // stamp by stamp). A day with a change is converted stamp by stamp.
  const std::time_t first = static_cast<std::time_t>(day * 86400);
  const std::time_t last = first + 86399;
  LocalDateTime firstFields, lastFields, fields;
  long firstOffset = 0, lastOffset = 0, offset = 0;
  if (!probe(first, firstFields, firstOffset) || !probe(last, lastFields, lastOffset) ||
      firstOffset != lastOffset || fieldsOf(first + firstOffset) != firstFields ||
      fieldsOf(last + lastOffset) != lastFields)
    return w;
  for (std::time_t at = first + 6 * 3600; at < last; at += 6 * 3600)
    if (!probe(at, fields, offset) || offset != firstOffset)
      return w;
  w.offset = static_cast<std::int32_t>(firstOffset);
  w.uniform = true;
  return w;
}

LocalDateTime LocalTimeCache::localTime(std::time_t seconds) {
  const Window &w = window(floorDiv(seconds, 86400));
  if (w.uniform)
    return fieldsOf(static_cast<std::int64_t>(seconds) + w.offset);
  return brisvane::localTime(seconds);
}

} // namespace brisvane
