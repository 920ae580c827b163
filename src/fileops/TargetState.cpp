/*
 * Reads an entry's existence, size and even-second local time key, in the form the comparison
 * recorded, so that the two can be compared.
 */
#include "fileops/TargetState.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "engine/LocalDateTime.h"

namespace brisvane::fileops {

FileState stateAt(int folder, const std::string &name) {
  struct stat info {};
  // The followed status comes first; the entry's own status is used only for a dangling link.
  if (::fstatat(folder, name.c_str(), &info, 0) != 0 &&
      ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return {};
  return stateOf(info);
}

FileState stateOf(const struct stat &info) {
  return {true, static_cast<std::int64_t>(info.st_size), localTimeEvenSeconds(info.st_mtim.tv_sec).key()};
}

} // namespace brisvane::fileops
