#include "engine/FolderTempFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <utility>

namespace brisvane {

namespace {

// Random letters for a temporary name: a generator seeded once per thread
// from the system (a copy of many files asks for a name per file, and a
// system call each time showed), stepped by splitmix64. O_EXCL catches a
// name that is taken anyway.
std::uint64_t nextRandom() {
  thread_local std::uint64_t state = [] {
    std::uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
      // No entropy yet (early boot): the pid, the thread and the clock.
      timespec now{};
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      seed = static_cast<std::uint64_t>(::getpid()) * 2654435761u ^ static_cast<std::uint64_t>(now.tv_nsec) ^
             reinterpret_cast<std::uintptr_t>(&seed);
    }
    return seed;
  }();
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

std::string temporaryName() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint64_t random = nextRandom();
  std::string name = ".brisvane-";
  for (int i = 0; i < 6; ++i, random >>= 8)
    name += kLetters[(random & 0xff) % (sizeof kLetters - 1)];
  return name + ".part";
}

} // namespace

Result<void> writeAllBytes(int fd, std::string_view bytes, const std::string &path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return Error::fromErrno(errno, path);
    if (n == 0)
      return Error::fromErrno(ENOSPC, path);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<FolderTempFile> FolderTempFile::create(int folderFd, std::string name, std::string path, mode_t newFileMode,
                                              bool takeOldMode) {
  FolderTempFile temp;
  temp.name_ = std::move(name);
  temp.path_ = std::move(path);
  temp.folder_ = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  if (temp.folder_ < 0)
    return Error::fromErrno(errno, temp.path_);

  struct stat old {};
  const bool replacing =
      takeOldMode && ::fstatat(temp.folder_, temp.name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  // A replacement starts private and empty and takes the old file's mode
  // below, so its bytes are never readable by more people than the old ones.
  const mode_t createMode = replacing ? S_IRUSR | S_IWUSR : newFileMode;
  for (int attempt = 0; attempt < 100 && temp.fd_ < 0; ++attempt) {
    std::string candidate = temporaryName();
    temp.fd_ =
        ::openat(temp.folder_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
    if (temp.fd_ >= 0)
      temp.temp_ = std::move(candidate);
    else if (errno != EEXIST)
      break;
  }
  if (temp.fd_ < 0)
    return Error::fromErrno(errno, temp.path_);

  if (replacing) {
    struct stat made {};
    // Only root may give a file away; for others a different owner stays ours.
    if (::fstat(temp.fd_, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
      [[maybe_unused]] const int ignored = ::fchown(temp.fd_, old.st_uid, old.st_gid);
    }
    // After fchown, which clears set-user-ID and set-group-ID bits.
    if (::fchmod(temp.fd_, old.st_mode & 07777) != 0)
      return Error::fromErrno(errno, temp.path_);
  }
  return temp;
}

FolderTempFile::FolderTempFile(FolderTempFile &&other) noexcept
    : folder_(std::exchange(other.folder_, -1)), fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)),
      temp_(std::move(other.temp_)), path_(std::move(other.path_)) {
  other.temp_.clear();
}

FolderTempFile &FolderTempFile::operator=(FolderTempFile &&other) noexcept {
  if (this != &other) {
    discard();
    folder_ = std::exchange(other.folder_, -1);
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    temp_ = std::move(other.temp_);
    path_ = std::move(other.path_);
    other.temp_.clear();
  }
  return *this;
}

FolderTempFile::~FolderTempFile() { discard(); }

void FolderTempFile::discard() noexcept {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  if (!temp_.empty() && folder_ >= 0)
    ::unlinkat(folder_, temp_.c_str(), 0);
  temp_.clear();
  if (folder_ >= 0)
    ::close(folder_);
  folder_ = -1;
}

Result<void> FolderTempFile::write(std::string_view bytes) {
  if (fd_ < 0)
    return Error::fromErrno(EBADF, path_);
  return writeAllBytes(fd_, bytes, path_);
}

Result<void> FolderTempFile::commit() {
  return commitBy(true, [this](int folder, const std::string &temp) -> Result<void> {
    if (::renameat(folder, temp.c_str(), folder, name_.c_str()) != 0)
      return Error::fromErrno(errno, path_);
    return {};
  });
}

Result<void> FolderTempFile::commitBy(bool flush, const Placer &place) {
  if (fd_ < 0)
    return Error::fromErrno(EBADF, path_);
  // The new bytes reach the disk before the rename takes the old ones away;
  // close reports write errors that some file systems (NFS) keep until then.
  if (flush && ::fsync(fd_) != 0) {
    const int err = errno;
    discard();
    return Error::fromErrno(err, path_);
  }
  if (::close(std::exchange(fd_, -1)) != 0) {
    const int err = errno;
    discard();
    return Error::fromErrno(err, path_);
  }
  if (Result<void> placed = place(folder_, temp_); !placed) {
    discard();
    return placed;
  }
  temp_.clear();
  // The rename itself lasts through a crash once the folder is flushed. A
  // folder opened only as a path cannot be, and the file is in place anyway.
  if (flush)
    ::fsync(folder_);
  discard();
  return {};
}

} // namespace brisvane
