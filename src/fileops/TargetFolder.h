// Reaching a folder inside a target tree without leaving it: every step below
// the root is opened relative to the one before, and a link or ".." on the
// way is refused, so a file is never created or replaced through a linked
// folder the comparison did not enter.
#pragma once

#include <string>
#include <string_view>

#include "engine/Result.h"

namespace brisvane::fileops {

// An open folder descriptor, closed when it goes out of scope.
class FolderFd {
public:
  FolderFd() = default;
  explicit FolderFd(int fd) : fd_(fd) {}
  FolderFd(FolderFd &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderFd &operator=(FolderFd &&other) noexcept;
  FolderFd(const FolderFd &) = delete;
  FolderFd &operator=(const FolderFd &) = delete;
  ~FolderFd();
  int get() const { return fd_; }

private:
  int fd_ = -1;
};

// Opens the folder `relative` ("a/b/", "a/b" or empty) below `root`, making
// the missing ones when `create` is set. The root itself may be reached
// through links (the user chose it); Errc::LinkInTarget names the first link
// below it, and a path with "." or ".." steps is refused as EINVAL.
Result<FolderFd> openFolderBeneath(const std::string &root, std::string_view relative, bool create);

} // namespace brisvane::fileops
