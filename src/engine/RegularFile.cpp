/*
 * Opens files for the content tools only after checking their type twice, once by name with stat
 * and again on the opened descriptor with fstat, so the type check also covers the opened file,
 * not just the name. A RegularFile owns its descriptor alone: moves hand it over and the
 * destructor closes it. Its reads retry on EINTR, and readFully and readAt loop until their count
 * is met. readWholeFile is open plus a growing buffer filled through readFully. The two text
 * helpers turn an Error into what the tools show.
 */
#include "engine/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace brisvane {

namespace {

bool isNullDevice(const struct stat &info) {
  return S_ISCHR(info.st_mode) && major(info.st_rdev) == 1 && minor(info.st_rdev) == 3;
}

// Regular files always pass; the null device passes only when the caller asked for
// NullDevice::ReadsEmpty.
bool isReadable(const struct stat &info, NullDevice nullDevice) {
  return S_ISREG(info.st_mode) || (nullDevice == NullDevice::ReadsEmpty && isNullDevice(info));
}

} // namespace

RegularFile::~RegularFile() {
  if (fd_ >= 0)
    ::close(fd_);
}

// The source is left with -1, so its destructor closes nothing and one object alone owns the
// descriptor.
RegularFile::RegularFile(RegularFile &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), device_(other.device_), inode_(other.inode_) {}

RegularFile &RegularFile::operator=(RegularFile &&other) noexcept {
  // Without this check a self-move would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

Result<RegularFile> RegularFile::open(const std::string &path, NullDevice nullDevice) {
  // Look before opening so that a FIFO or device is never opened at all.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return Error::fromErrno(errno, path);
  if (S_ISDIR(info.st_mode))
    return Error::fromErrno(EISDIR, path);
  if (!isReadable(info, nullDevice))
    return Error(Errc::NotReadable, path);
  // O_NONBLOCK keeps the open from hanging if the name was swapped for a
  // FIFO in between; the fstat below then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return Error::fromErrno(errno, path);
  // The same checks run on the opened descriptor because the name may have changed in between, and
  // info is refreshed so size, device and inode describe the file actually opened.
  if (::fstat(fd, &info) != 0 || !isReadable(info, nullDevice)) {
    ::close(fd);
    return Error(Errc::NotReadable, path);
  }
  // Once the type is confirmed, the descriptor goes back to blocking reads.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0)
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return RegularFile(fd, static_cast<std::uint64_t>(info.st_size), static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino));
}

void RegularFile::adviseSequential() {
  if (fd_ >= 0)
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

// A read cut short by a signal is retried; any other failure returns its errno.
Result<std::size_t> RegularFile::read(void *buffer, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, count);
    if (got >= 0)
      return static_cast<std::size_t>(got);
    if (errno != EINTR)
      return Error::fromErrno(errno);
  }
}

Result<std::size_t> RegularFile::readFully(void *buffer, std::size_t count) {
  auto *out = static_cast<char *>(buffer);
  std::size_t done = 0;
  // Stops on the first error, returned as is with the partial count dropped, or on a 0 read at end
  // of file. For example, a count of 10 filled by reads of 4 and then 6 returns 10.
  while (done < count) {
    const Result<std::size_t> got = read(out + done, count - done);
    if (!got)
      return got;
    if (*got == 0)
      break;
    done += *got;
  }
  return done;
}

// pread leaves the file position alone, so readAt can be mixed with read. A 0 result means the
// file ended early; bytes already copied stay in the buffer.
bool RegularFile::readAt(std::uint64_t offset, void *buffer, std::size_t count) {
  auto *out = static_cast<char *>(buffer);
  while (count > 0) {
    const ssize_t got = ::pread(fd_, out, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    out += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

// For example, a 100-byte file gets a 101-byte buffer; 100 bytes read leaves used below 101, so
// the loop stops and the buffer shrinks to 100. If the file had grown to 150, the full 101 would
// double the buffer to 202, and 150 then ends the loop. The null device gives a 1-byte buffer and
// an empty result.
Result<ByteBuffer> readWholeFile(const std::string &path, NullDevice nullDevice) {
  Result<RegularFile> file = RegularFile::open(path, nullDevice);
  if (!file)
    return std::move(file).error();
  // One byte more than the size, so that a file that grew since it was
  // opened is noticed and read on.
  ByteBuffer bytes(static_cast<std::size_t>(file->size()) + 1);
  std::size_t used = 0;
  for (;;) {
    const Result<std::size_t> got = file->readFully(bytes.data() + used, bytes.size() - used);
    // The read error carries no subject, so the path is added here.
    if (!got)
      return Error(got.error().code, path);
    used += *got;
    if (used < bytes.size())
      break;
    bytes.resize(bytes.size() * 2);
  }
  bytes.resize(used);
  return bytes;
}

std::string fileErrorReason(const Error &error) {
  return error.is(Errc::NotReadable) ? std::string("Not a regular file") : error.code.message();
}

std::string fileErrorText(const Error &error) { return error.subject + ": " + fileErrorReason(error); }

} // namespace brisvane
