#include "fileops/FileCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/PathForm.h"

namespace brisvane::fileops {

ssize_t CopyIo::copyRange(int in, int out, std::size_t count) {
  return ::copy_file_range(in, nullptr, out, nullptr, count, 0);
}
ssize_t CopyIo::sendFile(int out, int in, std::size_t count) { return ::sendfile(out, in, nullptr, count); }
ssize_t CopyIo::read(int fd, void *buffer, std::size_t count) { return ::read(fd, buffer, count); }
ssize_t CopyIo::write(int fd, const void *buffer, std::size_t count) { return ::write(fd, buffer, count); }

CopyIo &CopyIo::system() {
  static CopyIo io;
  return io;
}

namespace {

constexpr std::size_t kChunk = 64u << 20; // progress granularity of the kernel copies
constexpr std::size_t kBuffer = 1u << 20;

// The failed step: the system's reason and what was being done to which path.
Error failure(const std::string &what, int error = errno) { return Error::fromErrno(error, what); }

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  ~Fd() {
    if (fd >= 0)
      ::close(fd);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// A temporary file in the target folder that is removed unless committed.
struct TempFile {
  std::string path;
  bool committed = false;
  ~TempFile() {
    if (!path.empty() && !committed)
      ::unlink(path.c_str());
  }
};

std::string folderOf(const std::string &path) {
  const std::string_view folder = pathPart(path);
  return folder.empty() ? std::string(".") : std::string(folder);
}

// Errors after which the next way of copying may still work.
bool notOffered(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF ||
         error == EPERM;
}

void report(FileOpContext &context, std::uint64_t bytes) {
  if (context.progress && bytes > 0)
    context.progress(bytes);
}

Result<void> syncFolder(const std::string &folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0 || ::fsync(dir.fd) != 0)
    return failure("flush folder " + folder);
  return {};
}

// Opens a new temporary file beside `target`, readable only by its owner
// until it is complete.
Result<int> openTemp(const std::string &target, TempFile &temp) {
  std::string templ = folderOf(target);
  if (templ.back() != '/')
    templ += '/';
  templ += ".brisvane-XXXXXX.part";
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  const int fd = ::mkostemps(buffer.data(), 5, O_CLOEXEC);
  if (fd < 0)
    return failure("create a temporary file beside " + target);
  temp.path = buffer.data();
  return fd;
}

Result<void> copyRegular(const std::string &source, const std::string &target, const struct stat &info,
                         FileOpContext &context, bool durable) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (in.fd < 0)
    return failure("open " + source);
  struct stat opened {};
  if (::fstat(in.fd, &opened) != 0)
    return failure("read the state of " + source);
  if (!S_ISREG(opened.st_mode) || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)
    return failure(source + " changed while it was opened", EAGAIN);
  ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  struct stat existing {};
  const bool replacing = ::stat(target.c_str(), &existing) == 0;
  if (replacing && existing.st_dev == info.st_dev && existing.st_ino == info.st_ino)
    return failure("copy " + source + " onto itself", EINVAL);
  if (replacing && S_ISDIR(existing.st_mode))
    return failure("replace the folder " + target + " by a file", EISDIR);

  TempFile temp;
  const Result<int> made = openTemp(target, temp);
  if (!made)
    return made.error();
  Fd out(*made);
  if (Result<void> copied = copyData(in.fd, out.fd, context); !copied)
    return copied;
  if (::fchmod(out.fd, info.st_mode & 07777 & ~(S_ISUID | S_ISGID)) != 0)
    return failure("set the permissions of " + target);
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  if (::futimens(out.fd, times) != 0)
    return failure("set the time of " + target);
  // A replaced file's old contents are at stake: make the new ones reach the
  // disk before the rename takes the old ones away.
  if ((durable || replacing) && ::fsync(out.fd) != 0)
    return failure("flush " + target);
  if (::close(out.release()) != 0)
    return failure("write " + target);
  if (::rename(temp.path.c_str(), target.c_str()) != 0)
    return failure("put " + target + " in place");
  temp.committed = true;
  if (durable)
    return syncFolder(folderOf(target));
  return {};
}

Result<void> copyLink(const std::string &source, const std::string &target) {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = ::readlink(source.c_str(), buffer.data(), buffer.size() - 1);
  if (n < 0)
    return failure("read the link " + source);
  buffer[static_cast<std::size_t>(n)] = '\0';
  // Made under a temporary name and renamed, like a file copy.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = folderOf(target) + "/.brisvane-link-" + std::to_string(::getpid()) + "-" +
                             std::to_string(attempt);
    if (::symlink(buffer.data(), temp.c_str()) == 0) {
      if (::rename(temp.c_str(), target.c_str()) == 0)
        return {};
      const int error = errno;
      ::unlink(temp.c_str());
      return failure("put the link " + target + " in place", error);
    }
    if (errno != EEXIST)
      return failure("make the link " + target);
  }
  return failure("make the link " + target, EEXIST);
}

Result<void> copyAny(const std::string &source, const std::string &target, FileOpContext &context, bool durable,
                     bool followLink);

Result<void> copyFolder(const std::string &source, const std::string &target, const struct stat &info,
                        FileOpContext &context, bool durable) {
  if (target.size() > source.size() && target.compare(0, source.size(), source) == 0 &&
      target[source.size()] == '/')
    return failure("copy " + source + " into itself", EINVAL);
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0) {
    if (!S_ISDIR(existing.st_mode))
      return failure("replace " + target + " by a folder", ENOTDIR);
    if (existing.st_dev == info.st_dev && existing.st_ino == info.st_ino)
      return failure("copy " + source + " onto itself", EINVAL);
  } else if (::mkdir(target.c_str(), 0700) != 0) {
    return failure("make the folder " + target);
  }
  DIR *dir = ::opendir(source.c_str());
  if (!dir)
    return failure("list " + source);
  std::vector<std::string> names;
  errno = 0;
  while (const dirent *entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  const int listError = errno;
  ::closedir(dir);
  if (listError != 0)
    return failure("list " + source, listError);
  Result<void> copied;
  for (const std::string &name : names)
    keepFirstFailure(copied, copyAny(source + "/" + name, target + "/" + name, context, durable, false));
  ::chmod(target.c_str(), info.st_mode & 07777);
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  ::utimensat(AT_FDCWD, target.c_str(), times, 0);
  if (copied && durable)
    return syncFolder(target);
  return copied;
}

// The item itself follows a link to a file (the listing shows the target);
// inside a copied folder links are copied as links, so no cycle can arise.
Result<void> copyAny(const std::string &source, const std::string &target, FileOpContext &context, bool durable,
                     bool followLink) {
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0)
    return failure("find " + source);
  if (S_ISLNK(info.st_mode)) {
    if (!followLink)
      return copyLink(source, target);
    if (::stat(source.c_str(), &info) != 0)
      return failure("follow the link " + source);
  }
  if (S_ISREG(info.st_mode))
    return copyRegular(source, target, info, context, durable);
  if (S_ISDIR(info.st_mode))
    return copyFolder(source, target, info, context, durable);
  return failure(source + " is not a regular file or folder", EINVAL);
}

} // namespace

Result<void> copyData(int in, int out, FileOpContext &context) {
  CopyIo &io = *context.io;
  bool tryRange = true, trySendfile = true;
  std::uint64_t total = 0;
  while (tryRange || trySendfile) {
    const ssize_t n = tryRange ? io.copyRange(in, out, kChunk) : io.sendFile(out, in, kChunk);
    if (n > 0) {
      total += static_cast<std::uint64_t>(n);
      report(context, static_cast<std::uint64_t>(n));
      continue;
    }
    if (n == 0) {
      // copy_file_range reports 0 also where it cannot copy at all (some
      // special file systems): let the read loop confirm the end.
      if (total > 0)
        return {};
      tryRange = trySendfile = false;
      break;
    }
    if (errno == EINTR)
      continue;
    if (total > 0 || !notOffered(errno))
      return failure("copy data");
    if (tryRange)
      tryRange = false;
    else
      trySendfile = false;
  }
  std::unique_ptr<char[]> buffer(new char[kBuffer]);
  for (;;) {
    const ssize_t n = io.read(in, buffer.get(), kBuffer);
    if (n == 0)
      return {};
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return failure("read data");
    }
    std::size_t written = 0;
    while (written < static_cast<std::size_t>(n)) {
      const ssize_t w = io.write(out, buffer.get() + written, static_cast<std::size_t>(n) - written);
      if (w < 0) {
        if (errno == EINTR)
          continue;
        return failure("write data");
      }
      if (w == 0)
        return failure("write data", ENOSPC);
      written += static_cast<std::size_t>(w);
    }
    report(context, static_cast<std::uint64_t>(n));
  }
}

bool sameFile(const std::string &a, const std::string &b) {
  struct stat x {}, y {};
  if (::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino)
    return true;
  return ::lstat(a.c_str(), &x) == 0 && ::lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

Result<void> copyEntry(const std::string &source, const std::string &target, FileOpContext &context,
                       bool durable) {
  return copyAny(source, target, context, durable, true);
}

Result<void> moveEntry(const std::string &source, const std::string &target, FileOpContext &context) {
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0)
    return failure("find " + source);
  // Renaming a link onto the file it points to would leave only the link.
  if (sameFile(source, target))
    return failure("move " + source + " onto itself", EINVAL);
  if (::rename(source.c_str(), target.c_str()) == 0)
    return {};
  if (errno != EXDEV)
    return failure("move " + source);
  // Another file system: the source goes only after its copy is on disk.
  if (Result<void> copied = copyAny(source, target, context, true, false); !copied)
    return copied;
  return removeTree(source);
}

Result<void> renameNoReplace(const std::string &source, const std::string &target) {
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return {};
  if (errno != EINVAL && errno != ENOSYS)
    return failure("rename " + source);
  // File systems without the flag: a hard link cannot replace anything.
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0)
    return failure("find " + source);
  if (S_ISDIR(info.st_mode)) {
    if (::lstat(target.c_str(), &info) == 0)
      return failure("rename " + source, EEXIST);
    if (::rename(source.c_str(), target.c_str()) != 0)
      return failure("rename " + source);
    return {};
  }
  if (::link(source.c_str(), target.c_str()) != 0)
    return failure("rename " + source);
  if (::unlink(source.c_str()) != 0) {
    const int error = errno;
    ::unlink(target.c_str());
    return failure("rename " + source, error);
  }
  return {};
}

namespace {

Result<void> removeAt(int parent, const char *name, const std::string &shown) {
  struct stat info {};
  if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
    return failure("find " + shown);
  if (S_ISDIR(info.st_mode)) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      return failure("open " + shown);
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
      ::close(fd);
      return failure("list " + shown);
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        names.emplace_back(entry->d_name);
    Result<void> removed;
    for (const std::string &child : names)
      keepFirstFailure(removed, removeAt(::dirfd(dir), child.c_str(), shown + "/" + child));
    ::closedir(dir);
    if (!removed)
      return removed;
    if (::unlinkat(parent, name, AT_REMOVEDIR) != 0)
      return failure("remove " + shown);
    return {};
  }
  if (::unlinkat(parent, name, 0) != 0)
    return failure("remove " + shown);
  return {};
}

} // namespace

Result<void> removeTree(const std::string &path) {
  const std::string folder = folderOf(path);
  const std::string name(namePart(path));
  Fd parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.fd < 0)
    return failure("open " + folder);
  return removeAt(parent.fd, name.c_str(), path);
}

Result<void> makeFolders(const std::string &path) {
  struct stat info {};
  if (path.empty() || (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
    return {};
  std::string partial;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos)
      slash = path.size();
    partial = path.substr(0, slash);
    start = slash + 1;
    if (partial.empty())
      continue;
    if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST)
      return failure("make the folder " + partial);
  }
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return failure(path + " is not a folder", ENOTDIR);
  return {};
}

} // namespace brisvane::fileops
