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

namespace brisvane {

class RegularFile {
public:
  RegularFile() = default;
  ~RegularFile();
  RegularFile(RegularFile &&other) noexcept;
  RegularFile &operator=(RegularFile &&other) noexcept;
  RegularFile(const RegularFile &) = delete;
  RegularFile &operator=(const RegularFile &) = delete;

  // Opens `path` for reading. On failure the result is closed and `error`
  // holds the reason ("Not a regular file", or the system's text).
  static RegularFile open(const std::string &path, std::string &error);

  bool isOpen() const { return fd_ >= 0; }
  // Size when the file was opened.
  std::uint64_t size() const { return size_; }
  // Device and inode: equal for two names of one file (hard links, links).
  std::uint64_t device() const { return device_; }
  std::uint64_t inode() const { return inode_; }

  // Tells the system the file will be read once from start to end, so it
  // reads ahead further.
  void adviseSequential();

  // Reads up to `count` bytes at the current position. Returns the number of
  // bytes read (0 at the end of the file) or -1 with `error` set.
  std::ptrdiff_t read(void *buffer, std::size_t count, std::string &error);
  // Reads until `count` bytes are in or the file ends. Returns the number
  // read (fewer only at the end of the file) or -1 with `error` set.
  std::ptrdiff_t readFully(void *buffer, std::size_t count, std::string &error);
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

// The whole content of a file, or why it could not be read.
struct FileBytes {
  bool Ok = false;
  std::string Error;
  ByteBuffer Bytes;
};

// Reads a whole regular file; reads until the end even when the file grew
// after it was opened.
FileBytes readWholeFile(const std::string &path);

// "<path>: <reason>", the text the content tools show for a file they could
// not read.
std::string fileErrorText(const std::string &path, const std::string &reason);

} // namespace brisvane
