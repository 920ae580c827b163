/*
 * Lists one folder through its own descriptor. read() pulls every raw record with getdents64 into
 * one growing buffer and notes each entry as an offset and length into it, so names are never
 * copied. isFolder and status query entries relative to the open descriptor, and examineAll caches
 * every status ahead of use. park and unpark give the descriptor back and later reopen it through
 * a subfolder.
 */
#include "engine/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace brisvane {

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
// The fields statx is asked for are type, mode, size, and modification, access and birth times.
constexpr unsigned kStatusMask =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME;
} // namespace

void FolderListing::close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  parked_ = false;
}

void FolderListing::park() {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0)
    return;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  ::close(fd_);
  fd_ = -1;
  parked_ = true;
}

bool FolderListing::unpark(int childFd) {
  if (!parked_)
    return fd_ >= 0;
  parked_ = false;
  // Reopening as the child's ".." finds the folder wherever it now is. The device and inode check
  // below rejects it when that is not the folder that was parked.
  const int fd = ::openat(childFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  struct stat st {};
  if (fd < 0)
    return false;
  if (::fstat(fd, &st) != 0 || st.st_dev != device_ || st.st_ino != inode_) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

Result<void> FolderListing::read(int at, const char *folder, bool followLink) {
  close();
  // Clearing both lists first means a failed open leaves no entries, and no kept status indexed
  // for an earlier folder.
  entries_.clear();
  examined_.clear();
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
  if (!followLink)
    flags |= O_NOFOLLOW;
  fd_ = ::openat(at, folder, flags);
  if (fd_ < 0)
    return Error::fromErrno(errno, folder);

  // Raw records first; names stay in place and are referenced by offset.
  // The buffer keeps its size from folder to folder.
  std::size_t used = 0;
  while (true) {
    if (capacity_ < used + kReadChunk) {
      // Example: at 64 KiB capacity with 40 KiB used, a full chunk no longer fits, so the buffer
      // grows to max(128, 104) = 128 KiB and the used bytes are copied over.
      const std::size_t grown = std::max(capacity_ * 2, used + kReadChunk);
      std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(grown);
      if (used > 0)
        std::memcpy(larger.get(), buffer_.get(), used);
      buffer_ = std::move(larger);
      capacity_ = grown;
    }
    // All the room there is in one call (the kernel takes an int's worth).
    const std::size_t room = std::min<std::size_t>(capacity_ - used, std::size_t{1} << 30);
    const ssize_t n = ::getdents64(fd_, buffer_.get() + used, room);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      const int error = errno;
      close();
      return Error::fromErrno(error, folder);
    }
    if (n == 0)
      break;
    used += static_cast<std::size_t>(n);
  }
  for (std::size_t pos = 0; pos < used;) {
    const auto *record = reinterpret_cast<const dirent64 *>(buffer_.get() + pos);
    const std::size_t nameOffset = pos + offsetof(dirent64, d_name);
    const char *name = buffer_.get() + nameOffset;
    const std::size_t length = std::strlen(name);
    // Only "." and ".." are skipped; a name such as "..x" is kept.
    const bool dots = name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.'));
    if (!dots)
      entries_.push_back({static_cast<std::uint32_t>(nameOffset), static_cast<std::uint32_t>(length),
                          record->d_type, kNotExamined});
    pos += record->d_reclen;
  }
  return {};
}

bool FolderListing::isFolder(Entry &e) const {
  // The type is asked for only when the listing gave DT_UNKNOWN, and the answer is stored in the
  // entry. A failed fstatat leaves the type unknown, which counts as not a folder.
  if (e.type == DT_UNKNOWN && fd_ >= 0) {
    struct stat st {};
    if (::fstatat(fd_, cName(e), &st, AT_SYMLINK_NOFOLLOW) == 0)
      e.type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
  }
  return e.type == DT_DIR;
}

Result<void> FolderListing::status(const Entry &e, struct statx &st) const {
  if (e.examined != kNotExamined) {
    const Examined &kept = examined_[e.examined];
    if (kept.error != 0)
      return Error::fromErrno(kept.error, cName(e));
    st = kept.status;
    return {};
  }
  if (fd_ < 0)
    return Error::fromErrno(EBADF, cName(e));
  // Like stat(), looking at an automount point does not mount it.
  constexpr int kFlags = AT_STATX_SYNC_AS_STAT | AT_NO_AUTOMOUNT;
  if (::statx(fd_, cName(e), kFlags, kStatusMask, &st) == 0)
    return {};
  // Retrying without following a link gives a dangling or looping link its own status. The error
  // reported is the one from this second call.
  if (::statx(fd_, cName(e), kFlags | AT_SYMLINK_NOFOLLOW, kStatusMask, &st) == 0)
    return {};
  return Error::fromErrno(errno, cName(e));
}

void FolderListing::examineAll() {
  if (entries_.size() > kMaxExamined || fd_ < 0)
    return;
  examined_.resize(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry &e = entries_[i];
    const Result<void> outcome = status(e, examined_[i].status);
    // Only the errno value is kept, and status() rebuilds the error from it.
    examined_[i].error = outcome ? 0 : outcome.error().code.value();
    e.examined = static_cast<std::uint32_t>(i);
  }
}

} // namespace brisvane
