// Setting a file's last-write time from a DOS date-time stamp (two-second
// grain, years 1980 to 2107).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "engine/LocalDateTime.h"
#include "engine/Result.h"

namespace brisvane::fileops {

// The stamp of a local date-time: date in the high 16 bits, time in the low
// 16 bits, seconds halved (odd seconds drop to even). 0 outside 1980..2107.
std::uint32_t dosDateTime(const LocalDateTime &time);
LocalDateTime fromDosDateTime(std::uint32_t stamp);

// The stamp as seconds since the epoch, read as local time (none for 0).
std::optional<std::time_t> secondsOfDosStamp(std::uint32_t stamp);

// Opens the file for writing (so a read-only file fails, as it does for the
// user) and sets its last-write time to the stamp as local time; the access
// time stays. EINVAL for stamp 0, else the system's reason when the file
// cannot be opened or set.
Result<void> setFileTimeFromDos(const std::string &path, std::uint32_t stamp);

} // namespace brisvane::fileops
