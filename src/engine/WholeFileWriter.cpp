/*
 * Writes whole files by first sorting the path, after following links, into a descriptor named by
 * its text, a pipe or character device to open directly, or a name to replace. open then
 * duplicates that descriptor, opens the device, or creates a FolderTempFile in the target's
 * folder. write and commit go to whichever was set up, and only commit makes a replacement take
 * effect. writeWholeFile runs open, write and commit in that order.
 */
#include "engine/WholeFileWriter.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <ctime>
#include <utility>
#include <vector>

namespace brisvane {

namespace {

// Links followed before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

// The descriptor a path stands for by its text alone. Checked before the
// disk is asked, so /dev/stdout is never mistaken for a file to replace,
// whatever it is on this system.
std::optional<int> descriptorNamed(std::string_view path) {
  if (path == "/dev/stdout")
    return 1;
  if (path == "/dev/stderr")
    return 2;
  for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
    if (!path.starts_with(prefix))
      continue;
    const std::string_view digits = path.substr(prefix.size());
    int fd = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    // from_chars accepts a leading minus, so a first '-' is refused, and the whole rest must be
    // digits: "/dev/fd/7" gives 7, while "/dev/fd/7x" gives nothing.
    if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty() && digits[0] != '-')
      return fd;
  }
  return std::nullopt;
}

std::string folderPart(const std::string &path) {
  const auto slash = path.rfind('/');
  // A name without a slash lies in the working folder, and "/x" has "/" as its folder rather than
  // an empty text.
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string namePart(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Result<std::string> linkTarget(const std::string &link, std::size_t sizeHint) {
  // At least PATH_MAX, or the link's own size plus one, so that a result of exactly that size is
  // known to be whole.
  std::vector<char> buffer(sizeHint + 1 > PATH_MAX ? sizeHint + 1 : PATH_MAX);
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0)
      return Error::fromErrno(errno, link);
    // readlink does not say when it cut the text short, so a filled buffer may hold a truncated
    // target and is doubled and read again.
    if (static_cast<std::size_t>(n) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

struct Target {
  enum Kind { Descriptor, Direct, Replace } kind;
  std::string path; // after the links
  int fd = -1;      // Descriptor
};

Result<Target> resolve(const std::string &path) {
  std::string current = path;
  for (int links = 0;; ++links) {
    if (const auto fd = descriptorNamed(current))
      return Target{Target::Descriptor, current, *fd};
    struct stat st {};
    if (::stat(current.c_str(), &st) == 0) {
      if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))
        return Target{Target::Direct, current};
      if (S_ISDIR(st.st_mode))
        return Error::fromErrno(EISDIR, current);
      // A disk written over with a report, or a socket that cannot be opened.
      if (!S_ISREG(st.st_mode))
        return Error(Errc::NotWritable, current);
    }
    struct stat own {};
    if (::lstat(current.c_str(), &own) != 0) {
      if (errno == ENOENT) // a new file (a missing folder is reported when it is opened)
        return Target{Target::Replace, current};
      return Error::fromErrno(errno, current);
    }
    if (!S_ISLNK(own.st_mode))
      return Target{Target::Replace, current};
    // Once kMaxLinks links have been followed, ELOOP is reported for the path first given.
    if (links == kMaxLinks)
      return Error::fromErrno(ELOOP, path);
    Result<std::string> next = linkTarget(current, static_cast<std::size_t>(own.st_size));
    if (!next)
      return next.error();
    // A relative target is read against the link's own folder: a link "/a/b/l" to "x" gives
    // "/a/b/x".
    current = next->starts_with('/') ? *next : folderPart(current) + "/" + *next;
  }
}

// Writes to a pipe or socket whose reader may be gone: that is EPIPE for
// this write, not a SIGPIPE that ends the whole program.
Result<void> writeWithoutSigpipe(int fd, std::string_view bytes, const std::string &path) {
  sigset_t pipeSignal, saved, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigpending(&pending);
  // A SIGPIPE already pending before the write did not come from this write, so it is left to be
  // delivered when the mask is restored.
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &saved);
  Result<void> written = writeAllBytes(fd, bytes, path);
  if (!written && written.error().code == std::errc::broken_pipe && !alreadyPending) {
    const timespec none{};
    // With a zero timeout this takes the SIGPIPE raised by this write without waiting, so
    // restoring the mask delivers nothing; it is retried only when interrupted.
    while (sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return written;
}

Result<FolderTempFile> replacementFor(const std::string &path, mode_t newFileMode) {
  const std::string name = namePart(path);
  // A path ending in '/', or in . or .., names no file that a rename could replace.
  if (name.empty() || name == "." || name == "..")
    return Error::fromErrno(EISDIR, path);
  // Renaming over a file needs only the folder's permission; a file the user
  // may not write is left alone, as any editor would.
  if (::faccessat(AT_FDCWD, path.c_str(), F_OK, AT_EACCESS) == 0 &&
      ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return Error::fromErrno(errno, path);
  const std::string folder = folderPart(path);
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 && errno == EACCES) // a folder one may write but not list
    dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return Error::fromErrno(errno, path);
  // The folder descriptor is closed once create returns, whatever the result.
  Result<FolderTempFile> temp = FolderTempFile::create(dir, name, path, newFileMode);
  ::close(dir);
  return temp;
}

} // namespace

Result<WholeFileWriter> WholeFileWriter::open(const std::string &path, mode_t newFileMode) {
  Result<Target> target = resolve(path);
  if (!target)
    return target.error();
  WholeFileWriter writer;
  writer.path_ = target->path;
  switch (target->kind) {
  case Target::Descriptor:
    // A duplicate with close-on-exec, so closing the writer leaves the named descriptor open.
    writer.fd_ = ::fcntl(target->fd, F_DUPFD_CLOEXEC, 0);
    break;
  case Target::Direct:
    writer.fd_ = ::open(target->path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    break;
  case Target::Replace: {
    Result<FolderTempFile> temp = replacementFor(target->path, newFileMode);
    if (!temp)
      return temp.error();
    // fd_ stays -1, and write and commit go to the replacement instead.
    writer.replacement_.emplace(std::move(*temp));
    return writer;
  }
  }
  if (writer.fd_ < 0)
    return Error::fromErrno(errno, target->path);
  return writer;
}

WholeFileWriter::WholeFileWriter(WholeFileWriter &&other) noexcept
    : replacement_(std::move(other.replacement_)), fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {
  // Emptied so that the moved-from writer has neither target, and its write and commit return
  // EBADF.
  other.replacement_.reset();
}

WholeFileWriter &WholeFileWriter::operator=(WholeFileWriter &&other) noexcept {
  if (this != &other) {
    if (fd_ >= 0)
      ::close(fd_);
    replacement_ = std::move(other.replacement_);
    other.replacement_.reset();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

WholeFileWriter::~WholeFileWriter() {
  if (fd_ >= 0)
    ::close(fd_);
}

Result<void> WholeFileWriter::write(std::string_view bytes) {
  if (replacement_)
    return replacement_->write(bytes);
  if (fd_ < 0)
    return Error::fromErrno(EBADF, path_);
  return writeWithoutSigpipe(fd_, bytes, path_);
}

Result<void> WholeFileWriter::commit() {
  if (replacement_) {
    Result<void> done = replacement_->commit();
    // Reset whether or not the commit succeeded, so a second commit finds no target and returns
    // EBADF.
    replacement_.reset();
    return done;
  }
  if (fd_ < 0)
    return Error::fromErrno(EBADF, path_);
  // fd_ is taken first so the destructor never closes it again; a failing close is still reported,
  // since it can carry a late write error.
  if (::close(std::exchange(fd_, -1)) != 0)
    return Error::fromErrno(errno, path_);
  return {};
}

Result<void> writeWholeFile(const std::string &path, std::string_view bytes, mode_t newFileMode) {
  Result<WholeFileWriter> writer = WholeFileWriter::open(path, newFileMode);
  if (!writer)
    return writer.error();
  if (Result<void> written = writer->write(bytes); !written)
    return written;
  return writer->commit();
}

} // namespace brisvane
