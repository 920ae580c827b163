// Helpers of the file-operation tests: reading files back, a second file
// system for cross-device cases, and I/O that fails at a chosen byte.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fileops/FileOpContext.h"
#include "support/TempTree.h"
#include "support/TmpfsMount.h"

namespace fileopstest {

using testsupport::TmpfsMount;

inline std::string readAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline bool exists(const std::string &path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Files a failed copy must not leave behind.
inline int partialFiles(const std::string &folder) {
  int count = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind(".brisvane-", 0) == 0)
      ++count;
  return count;
}

inline dev_t deviceOf(const std::string &path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_dev;
}

// Copies through the read/write loop only and fails once `limit` bytes have
// been read or written, with `error`.
class FailingIo : public brisvane::fileops::CopyIo {
public:
  enum Which { Read, Write };
  FailingIo(Which which, std::uint64_t limit, int error) : which_(which), limit_(limit), error_(error) {}
  ssize_t copyRange(int, int, std::size_t) override { errno = EXDEV; return -1; }
  ssize_t sendFile(int, int, std::size_t) override { errno = EINVAL; return -1; }
  ssize_t read(int fd, void *buffer, std::size_t count) override {
    return which_ == Read ? limited(count, [&](std::size_t n) { return CopyIo::read(fd, buffer, n); })
                          : CopyIo::read(fd, buffer, count);
  }
  ssize_t write(int fd, const void *buffer, std::size_t count) override {
    return which_ == Write ? limited(count, [&](std::size_t n) { return CopyIo::write(fd, buffer, n); })
                           : CopyIo::write(fd, buffer, count);
  }

private:
  template <class F> ssize_t limited(std::size_t count, F call) {
    if (done_ >= limit_) {
      errno = error_;
      return -1;
    }
    const ssize_t n = call(static_cast<std::size_t>(std::min<std::uint64_t>(count, limit_ - done_)));
    if (n > 0)
      done_ += static_cast<std::uint64_t>(n);
    return n;
  }
  Which which_;
  std::uint64_t limit_, done_ = 0;
  int error_;
};

} // namespace fileopstest
