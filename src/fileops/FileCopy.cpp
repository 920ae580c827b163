#include "fileops/FileCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/FolderTempFile.h"
#include "engine/PathForm.h"
#include "fileops/TargetFolder.h"
#include "fileops/Trash.h"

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
// Below this size a file is read in one or two calls: read-ahead advice buys nothing.
constexpr off_t kAdviseSize = 1 << 20;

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

// A temporary entry in the target folder that is removed unless committed.
struct TempEntry {
  int folder = -1;
  std::string name;
  bool committed = false;
  ~TempEntry() {
    if (!name.empty() && !committed)
      ::unlinkat(folder, name.c_str(), 0);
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

// Reports a chunk written; false when the caller asks the copy to stop.
bool report(FileOpContext &context, std::uint64_t bytes) {
  if (context.progress && bytes > 0)
    context.progress(bytes);
  return !(context.stopRequested && context.stopRequested());
}

std::string tempName(const char *kind) {
  static std::atomic<unsigned> counter{0};
  unsigned random = 0;
  if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
    random = static_cast<unsigned>(::getpid()) * 2654435761u;
  char text[64];
  std::snprintf(text, sizeof text, ".brisvane-%s-%08x%04x.part", kind, random, counter++ & 0xffffu);
  return text;
}

// The real path of `path`'s folder and every folder above it: is `info` one of them?
bool insideOf(const std::string &path, const struct stat &info) {
  char buffer[PATH_MAX];
  if (!::realpath(folderOf(path).c_str(), buffer))
    return false;
  std::string folder = buffer;
  for (;;) {
    struct stat here {};
    if (::stat(folder.c_str(), &here) == 0 && here.st_dev == info.st_dev && here.st_ino == info.st_ino)
      return true;
    if (folder == "/" || folder.empty())
      return false;
    const std::size_t slash = folder.find_last_of('/');
    folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
  }
}

// What is at the target entry, from one look: the entry itself, and where
// it is a link, what the link leads to (its own status when it leads nowhere).
struct TargetLook {
  bool present = false;
  struct stat entry {};    // not following a link
  struct stat followed {}; // following one
  FileState state;         // as the comparison reads it
};

TargetLook lookAt(int folder, const std::string &name) {
  TargetLook look;
  look.present = ::fstatat(folder, name.c_str(), &look.entry, AT_SYMLINK_NOFOLLOW) == 0;
  if (!look.present)
    return look;
  look.followed = look.entry;
  if (S_ISLNK(look.entry.st_mode) && ::fstatat(folder, name.c_str(), &look.followed, 0) != 0)
    look.followed = look.entry;
  look.state = stateOf(look.followed);
  return look;
}

// Puts the entry `fromName` of `fromFolder` in place of `name` in `folder`,
// after checking the target (as `look` found it just before) and moving a
// replaced file to the trash.
Result<PutOutcome> putInPlace(int fromFolder, const std::string &fromName, int folder, const std::string &name,
                              const std::string &shownTarget, const PutOptions &options, const TargetLook &look) {
  PutOutcome outcome;
  const bool present = look.present;
  if (options.expected && look.state != *options.expected)
    return Error(Errc::TargetChanged, shownTarget);
  if (present) {
    if (S_ISDIR(look.entry.st_mode))
      return failure("replace the folder " + shownTarget + " by a file", EISDIR);
    outcome.replaced = true;
    if (options.trashReplaced) {
      Result<void> trashed = moveToTrashAt(folder, name, shownTarget);
      if (!trashed && !trashed.error().is(Errc::NoTrash))
        return trashed.error();
      outcome.trashed = trashed.ok();
    }
  }
  // Where nothing is to be replaced any more, nothing may be: a file that
  // appeared meanwhile stays.
  if (!present || outcome.trashed) {
    if (::renameat2(fromFolder, fromName.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0)
      return outcome;
    if (errno == EEXIST)
      return Error(Errc::TargetChanged, shownTarget);
    if (errno != EINVAL && errno != ENOSYS)
      return failure("put " + shownTarget + " in place");
    struct stat now {};
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0)
      return Error(Errc::TargetChanged, shownTarget);
  }
  if (::renameat(fromFolder, fromName.c_str(), folder, name.c_str()) != 0)
    return failure("put " + shownTarget + " in place");
  return outcome;
}

Result<PutOutcome> putInPlace(int fromFolder, const std::string &fromName, int folder, const std::string &name,
                              const std::string &shownTarget, const PutOptions &options) {
  return putInPlace(fromFolder, fromName, folder, name, shownTarget, options, lookAt(folder, name));
}

Result<void> syncFolderFd(int folder, const std::string &shown) {
  if (::fsync(folder) != 0)
    return failure("flush folder " + shown);
  return {};
}

Result<void> syncFolder(const std::string &folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0)
    return failure("flush folder " + folder);
  return syncFolderFd(dir.fd, folder);
}

Result<PutOutcome> copyRegularInto(const std::string &source, const struct stat &info, int folder,
                                   const std::string &name, const std::string &shownTarget, FileOpContext &context,
                                   const PutOptions &options) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (in.fd < 0)
    return failure("open " + source);
  struct stat opened {};
  if (::fstat(in.fd, &opened) != 0)
    return failure("read the state of " + source);
  if (!S_ISREG(opened.st_mode) || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)
    return failure(source + " changed while it was opened", EAGAIN);
  // Only O_NONBLOCK of the settable status flags was asked for.
  ::fcntl(in.fd, F_SETFL, 0);
  if (opened.st_size >= kAdviseSize)
    ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  // Owner-only until complete; the source's bits are set below.
  Result<FolderTempFile> temp = FolderTempFile::create(folder, name, shownTarget, 0600, false);
  if (!temp)
    return temp.error();
  const int out = temp->fd();
  if (Result<void> copied = copyData(in.fd, out, context); !copied)
    return Error(copied.error().code, "copy " + source + " to " + shownTarget);
  if (::fchmod(out, info.st_mode & 07777 & ~(S_ISUID | S_ISGID)) != 0)
    return failure("set the permissions of " + shownTarget);
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  if (::futimens(out, times) != 0)
    return failure("set the time of " + shownTarget);
  // One look at the target, once the copy is made, serves every check of it.
  const TargetLook look = lookAt(folder, name);
  if (look.present && look.followed.st_dev == info.st_dev && look.followed.st_ino == info.st_ino)
    return failure("copy " + source + " onto itself", EINVAL);
  if (look.present && S_ISDIR(look.followed.st_mode))
    return failure("replace the folder " + shownTarget + " by a file", EISDIR);
  // A replaced file's old contents are at stake: the new ones reach the disk
  // before the rename takes the old ones away. A flush takes time: the
  // target is looked at again after it.
  const bool flush = options.durable || look.present;
  Result<PutOutcome> put = PutOutcome{};
  Result<void> committed = temp->commitBy(flush, [&](int at, const std::string &tempName) -> Result<void> {
    put = flush ? putInPlace(at, tempName, folder, name, shownTarget, options)
                : putInPlace(at, tempName, folder, name, shownTarget, options, look);
    if (!put)
      return put.error();
    return {};
  });
  if (!committed)
    return committed.error();
  return put;
}

Result<PutOutcome> copyLinkInto(const std::string &source, int folder, const std::string &name,
                                const std::string &shownTarget, const PutOptions &options) {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = ::readlink(source.c_str(), buffer.data(), buffer.size() - 1);
  if (n < 0)
    return failure("read the link " + source);
  buffer[static_cast<std::size_t>(n)] = '\0';
  // Made under a temporary name and put in place like a file copy.
  for (int attempt = 0; attempt < 100; ++attempt) {
    TempEntry temp;
    temp.name = tempName("link");
    temp.folder = folder;
    if (::symlinkat(buffer.data(), folder, temp.name.c_str()) == 0) {
      Result<PutOutcome> put = putInPlace(folder, temp.name, folder, name, shownTarget, options);
      temp.committed = put.ok();
      return put;
    }
    temp.name.clear();
    if (errno != EEXIST)
      return failure("make the link " + shownTarget);
  }
  return failure("make the link " + shownTarget, EEXIST);
}

Result<void> copyAny(const std::string &source, const std::string &target, FileOpContext &context, bool durable,
                     bool followLink);

Result<void> copyFolder(const std::string &source, const std::string &target, const struct stat &info,
                        FileOpContext &context, bool durable) {
  // The target's own folder or one above it is the source (also through a link):
  // the copy would go on for ever.
  if (insideOf(target, info))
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

// The folder a path-given target lives in, opened as it is named.
Result<FolderFd> openParent(const std::string &target) {
  const std::string folder = folderOf(target);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return failure("open " + folder);
  return FolderFd(fd);
}

// The item itself follows a link to a file (the listing shows the target);
// inside a copied folder links are copied as links, so no cycle can arise.
Result<void> copyAny(const std::string &source, const std::string &target, FileOpContext &context, bool durable,
                     bool followLink) {
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0)
    return failure("find " + source);
  if (S_ISLNK(info.st_mode) && followLink && ::stat(source.c_str(), &info) != 0)
    return failure("follow the link " + source);
  if (S_ISDIR(info.st_mode))
    return copyFolder(source, target, info, context, durable);
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
    return failure(source + " is not a regular file or folder", EINVAL);
  Result<FolderFd> parent = openParent(target);
  if (!parent)
    return parent.error();
  PutOptions options;
  options.durable = durable;
  const std::string name(namePart(target));
  Result<PutOutcome> put = S_ISLNK(info.st_mode)
                               ? copyLinkInto(source, parent->get(), name, target, options)
                               : copyRegularInto(source, info, parent->get(), name, target, context, options);
  if (!put)
    return put.error();
  return {};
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
      if (!report(context, static_cast<std::uint64_t>(n)))
        return Error(Errc::Cancelled, "copy data");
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
    if (!report(context, static_cast<std::uint64_t>(n)))
      return Error(Errc::Cancelled, "copy data");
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

Result<PutOutcome> copyFileInto(const std::string &source, int folder, const std::string &name,
                                const std::string &shownTarget, FileOpContext &context, const PutOptions &options) {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0)
    return failure("find " + source);
  if (!S_ISREG(info.st_mode))
    return failure(source + " is not a regular file", EINVAL);
  return copyRegularInto(source, info, folder, name, shownTarget, context, options);
}

Result<PutOutcome> moveFileInto(const std::string &source, int folder, const std::string &name,
                                const std::string &shownTarget, FileOpContext &context, const PutOptions &options) {
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0)
    return failure("find " + source);
  if (S_ISDIR(info.st_mode))
    return failure(source + " is a folder", EISDIR);
  // Renaming a link onto the file it points to would leave only the link.
  struct stat existing {}, followed {};
  if ((::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && existing.st_dev == info.st_dev &&
       existing.st_ino == info.st_ino) ||
      (::stat(source.c_str(), &followed) == 0 && ::fstatat(folder, name.c_str(), &existing, 0) == 0 &&
       existing.st_dev == followed.st_dev && existing.st_ino == followed.st_ino))
    return failure("move " + source + " onto itself", EINVAL);
  Result<FolderFd> from = openParent(source);
  if (!from)
    return from.error();
  const std::string sourceName(namePart(source));
  // Same file system: a rename. The device of the target folder tells.
  struct stat target {};
  if (::fstat(folder, &target) == 0 && target.st_dev == info.st_dev) {
    Result<PutOutcome> put = putInPlace(from->get(), sourceName, folder, name, shownTarget, options);
    if (put || put.error().code != std::errc::cross_device_link)
      return put;
  }
  // Another file system: the source goes only after its copy is on disk.
  PutOptions durable = options;
  durable.durable = true;
  Result<PutOutcome> put = S_ISLNK(info.st_mode)
                               ? copyLinkInto(source, folder, name, shownTarget, durable)
                               : copyRegularInto(source, info, folder, name, shownTarget, context, durable);
  if (!put)
    return put;
  if (::unlinkat(from->get(), sourceName.c_str(), 0) != 0)
    return failure("remove " + source + " after copying it");
  return put;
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

// A folder opened below `parent` without following a link, and its entries.
struct OpenedFolder {
  DIR *dir = nullptr;
  std::vector<std::string> names;
  OpenedFolder() = default;
  OpenedFolder(OpenedFolder &&other) noexcept : dir(std::exchange(other.dir, nullptr)), names(std::move(other.names)) {}
  OpenedFolder(const OpenedFolder &) = delete;
  OpenedFolder &operator=(const OpenedFolder &) = delete;
  OpenedFolder &operator=(OpenedFolder &&) = delete;
  ~OpenedFolder() {
    if (dir)
      ::closedir(dir);
  }
  int fd() const { return ::dirfd(dir); }
};

Result<OpenedFolder> openFolderAt(int parent, const char *name, const std::string &shown) {
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return failure("open " + shown);
  OpenedFolder folder;
  folder.dir = ::fdopendir(fd);
  if (!folder.dir) {
    ::close(fd);
    return failure("list " + shown);
  }
  while (const dirent *entry = ::readdir(folder.dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      folder.names.emplace_back(entry->d_name);
  return folder;
}

Result<void> removeAt(int parent, const char *name, const std::string &shown) {
  struct stat info {};
  if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
    return failure("find " + shown);
  if (S_ISDIR(info.st_mode)) {
    Result<void> removed;
    {
      Result<OpenedFolder> folder = openFolderAt(parent, name, shown);
      if (!folder)
        return folder.error();
      for (const std::string &child : folder->names)
        keepFirstFailure(removed, removeAt(folder->fd(), child.c_str(), shown + "/" + child));
    }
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

// Walks a folder that must hold nothing but folders; `erase` removes them
// from the bottom up (rmdir never takes a folder with something in it).
Result<void> emptyFoldersAt(int parent, const char *name, const std::string &shown, bool erase) {
  Result<void> done;
  {
    Result<OpenedFolder> folder = openFolderAt(parent, name, shown);
    if (!folder)
      return folder.error();
    for (const std::string &child : folder->names) {
      struct stat info {};
      if (::fstatat(folder->fd(), child.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode))
        return failure(shown + " is no longer empty", ENOTEMPTY);
    }
    for (const std::string &child : folder->names)
      if (done = emptyFoldersAt(folder->fd(), child.c_str(), shown + "/" + child, erase); !done)
        return done;
  }
  if (erase && ::unlinkat(parent, name, AT_REMOVEDIR) != 0)
    return failure("remove " + shown);
  return done;
}

Result<void> emptyFolders(const std::string &path, bool erase) {
  const std::string folder = folderOf(path);
  const std::string name(namePart(path));
  Fd parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.fd < 0)
    return failure("open " + folder);
  return emptyFoldersAt(parent.fd, name.c_str(), path, erase);
}

} // namespace

Result<void> holdsOnlyEmptyFolders(const std::string &path) { return emptyFolders(path, false); }
Result<void> removeEmptyFolders(const std::string &path) { return emptyFolders(path, true); }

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
