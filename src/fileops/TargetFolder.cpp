/*
 * Opens a folder below a root without following links below that root. FolderFd owns one
 * descriptor and closes it when it is replaced or destroyed. openFolderBeneath opens the root by
 * its path, then tries openat2 for the whole relative path, and otherwise walks it one step at a
 * time, opening each folder relative to the one before and making the missing ones.
 */
#include "fileops/TargetFolder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "fileops/FileCopy.h"

namespace brisvane::fileops {

FolderFd &FolderFd::operator=(FolderFd &&other) noexcept {
  // Without this check a self-move would close the descriptor it keeps.
  if (this != &other) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FolderFd::~FolderFd() {
  if (fd_ >= 0)
    ::close(fd_);
}

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The whole existing path in one call where the kernel offers openat2.
int openBeneath(int root, const std::string &relative) {
#ifdef SYS_openat2
  struct open_how how {};
  how.flags = static_cast<__u64>(kFolderFlags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
  // Success, or any error other than these three, is returned as it is; these three are treated as
  // openat2 being unavailable.
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != E2BIG))
    return static_cast<int>(fd);
#endif
  // This sets ENOSYS so the caller falls back to the step-by-step walk.
  errno = ENOSYS;
  return -1;
}

} // namespace

Result<FolderFd> openFolderBeneath(const std::string &root, std::string_view relative, bool create) {
  const char *rootPath = root.empty() ? "." : root.c_str();
  FolderFd folder(::open(rootPath, kFolderFlags));
  // The root is made only when it is missing and create is set; any other open error is reported.
  if (folder.get() < 0 && errno == ENOENT && create) {
    // The root the user named is made as it is named.
    if (Result<void> made = makeFolders(root); !made)
      return made.error();
    folder = FolderFd(::open(rootPath, kFolderFlags));
  }
  if (folder.get() < 0)
    return Error::fromErrno(errno, "open " + root);
  // Trailing slashes are dropped, so "a/b/" becomes "a/b"; an empty result means the root itself.
  while (!relative.empty() && relative.back() == '/')
    relative.remove_suffix(1);
  if (relative.empty())
    return folder;

  // Any openat2 failure falls through to the walk, including ENOENT, because only the walk can
  // make missing folders.
  if (const int fd = openBeneath(folder.get(), std::string(relative)); fd >= 0)
    return FolderFd(fd);

  // Step by step: needed to make missing folders, and where openat2 is not offered.
  std::string reached = root;
  if (!reached.empty() && reached.back() != '/')
    reached += '/';
  std::size_t start = 0;
  // Using <= lets the piece after the last slash be handled, and an empty piece from "a//b" is
  // skipped.
  while (start <= relative.size()) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string_view::npos)
      slash = relative.size();
    const std::string step(relative.substr(start, slash - start));
    start = slash + 1;
    if (step.empty())
      continue;
    reached += step;
    if (step == "." || step == "..")
      return Error::fromErrno(EINVAL, "reach " + reached);
    int fd = ::openat(folder.get(), step.c_str(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT && create) {
      // EEXIST counts as success, since the folder may have been made by someone else between the
      // two calls.
      if (::mkdirat(folder.get(), step.c_str(), 0777) != 0 && errno != EEXIST)
        return Error::fromErrno(errno, "make the folder " + reached);
      fd = ::openat(folder.get(), step.c_str(), kFolderFlags | O_NOFOLLOW);
    }
    if (fd < 0) {
      const int error = errno;
      struct stat info {};
      // ELOOP or ENOTDIR from an entry that lstat shows to be a link is reported as LinkInTarget
      // rather than as a plain open error.
      if ((error == ELOOP || error == ENOTDIR) && ::fstatat(folder.get(), step.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(info.st_mode))
        return Error(Errc::LinkInTarget, reached);
      return Error::fromErrno(error, "open " + reached);
    }
    // Assigning closes the previous step's descriptor.
    folder = FolderFd(fd);
    reached += '/';
  }
  return folder;
}

} // namespace brisvane::fileops
