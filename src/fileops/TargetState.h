// What a target looked like to the comparison, and the check made just
// before a command replaces it: a file that changed since (another size or
// time, or one that appeared or vanished) is left alone.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace brisvane::fileops {

struct FileState {
  bool exists = false;
  std::int64_t size = 0;
  std::int64_t timeKey = 0; // LocalDateTime::key() at the comparison's even-second grain
  friend bool operator==(const FileState &, const FileState &) = default;
};

// The entry `name` of an open folder as the comparison reads it: a link to a
// file shows its target's size and time, a dangling link its own.
FileState stateAt(int folder, const std::string &name);

// The state of an entry whose status is at hand (a file, or a link's target).
FileState stateOf(const struct stat &info);

} // namespace brisvane::fileops
