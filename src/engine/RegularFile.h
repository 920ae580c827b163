// Read-only access to a regular file for the content tools. Folders, FIFOs,
// sockets and devices are refused before they are opened: a read from a FIFO
// can block for ever and a device can act on being read, so for every
// content tool they count as files that cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Result.h"

namespace brisvane {

enum class NullDevice { Refuse, ReadsEmpty };

class RegularFile {
public:
  RegularFile() = default;
  ~RegularFile();
  RegularFile(RegularFile &&other) noexcept;
  RegularFile &operator=(RegularFile &&other) noexcept;
  RegularFile(const RegularFile &) = delete;
  RegularFile &operator=(const RegularFile &) = delete;

  // Opens `path` for reading. Fails with the system's errno (EISDIR for a
  // folder) or Errc::NotReadable for anything else that is no regular file;
  // the error's subject is `path`.
  // With NullDevice::ReadsEmpty the null device opens as an empty file (git
  // and diff name it for the side where a file does not exist).
  static Result<RegularFile> open(const std::string &path, NullDevice nullDevice = NullDevice::Refuse);

  bool isOpen() const { return fd_ >= 0; }
  // Size when the file was opened.
  std::uint64_t size() const { return size_; }
  // Device and inode: equal for two names of one file (hard links, links).
  std::uint64_t device() const { return device_; }
  std::uint64_t inode() const { return inode_; }

  // Tells the system the file will be read once from start to end, so it
  // reads ahead further.
  void adviseSequential();

  // Reads up to `count` bytes at the current position: the number of bytes
  // read (0 at the end of the file), or the errno of the failed read. The
  // file keeps no name, so the error has no subject; callers add the path.
  Result<std::size_t> read(void *buffer, std::size_t count);
  // Reads until `count` bytes are in or the file ends: the number read
  // (fewer only at the end of the file), or the error as read() gives it.
  Result<std::size_t> readFully(void *buffer, std::size_t count);
  // Reads exactly `count` bytes at `offset`; false when the file ends
  // earlier or a read fails.
  bool readAt(std::uint64_t offset, void *buffer, std::size_t count);

private:
  RegularFile(int fd, std::uint64_t size, std::uint64_t device, std::uint64_t inode)
      : fd_(fd), size_(size), device_(device), inode_(inode) {}
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

// Leaves new elements uninitialised: buffers that a read fills at once
// need not be cleared first.
template <typename T> struct UninitialisedAllocator : std::allocator<T> {
  template <typename U> struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U> &) {}
  template <typename U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
  template <typename U, typename... Args> void construct(U *p, Args &&...args) {
    ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
  }
};

using ByteBuffer = std::vector<char, UninitialisedAllocator<char>>;

// Reads a whole regular file; reads until the end even when the file grew
// after it was opened. Errors are those of open(), with `path` as subject.
Result<ByteBuffer> readWholeFile(const std::string &path, NullDevice nullDevice = NullDevice::Refuse);

// Why a file could not be read: the system's reason, or "Not a regular
// file" for Errc::NotReadable.
std::string fileErrorReason(const Error &error);
// "<path>: <reason>", the text the content tools show for a file they could
// not read: the error's subject and fileErrorReason.
std::string fileErrorText(const Error &error);

} // namespace brisvane
