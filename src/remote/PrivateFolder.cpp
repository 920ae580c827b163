/*
 * Makes or accepts a 0700 folder that belongs to this effective user.
 */
#include "remote/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace brisvane {

Result<std::string> privateFolder(const std::string &path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return Error::fromErrno(errno, path);
  struct stat st {};
  // lstat, so a link to a folder is refused instead of followed.
  if (::lstat(path.c_str(), &st) != 0)
    return Error::fromErrno(errno, path);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    return Error(Errc::NotPrivate, path);
  return path;
}

} // namespace brisvane
