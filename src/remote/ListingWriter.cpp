#include "remote/ListingWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/FolderListing.h"

namespace brisvane {

namespace {

// Records gather in one buffer that goes out in large writes: a write per
// record would cost more than reading the folders.
constexpr std::size_t kFlushAt = 1 << 20;
// As in a local reading: below this many open levels the shallowest one
// is closed and reopened through ".." on the way back up.
constexpr int kOpenLevels = 32;

// find's %y letter for a file type.
char typeLetter(std::uint32_t mode) {
  switch (mode & S_IFMT) {
  case S_IFREG: return 'f';
  case S_IFDIR: return 'd';
  case S_IFLNK: return 'l';
  case S_IFIFO: return 'p';
  case S_IFSOCK: return 's';
  case S_IFCHR: return 'c';
  case S_IFBLK: return 'b';
  default: return 'U';
  }
}

bool gone(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

class Writer {
public:
  Writer(int fd, int maxDepth, bool gitignore) : fd_(fd), maxDepth_(maxDepth), gitignore_(gitignore) {
    out_.reserve(kFlushAt + 64 * 1024);
  }

  bool run(const std::string &root) {
    FolderListing &top = listingAt(0);
    if (::access(root.c_str(), R_OK | X_OK) != 0) {
      unreadable(""); // as the script's test -r / test -x: the root itself, no failure status
    } else if (const Result<void> opened = top.read(AT_FDCWD, root.c_str(), true); !opened) {
      unreadable("");
      status_ = 1;
    } else {
      walk(0);
    }
    top.close();
    out_ += 'Z';
    number(status_);
    out_ += '\0';
    return flush();
  }

private:
  FolderListing &listingAt(int level) {
    while (listings_.size() <= static_cast<std::size_t>(level))
      listings_.push_back(std::make_unique<FolderListing>());
    return *listings_[static_cast<std::size_t>(level)];
  }

  // The entries of the folder open at `level` (the root is 0), at depth level + 1.
  void walk(int level) {
    FolderListing &listing = listingAt(level);
    const std::size_t base = path_.size();
    for (FolderListing::Entry &e : listing.entries()) {
      if (failed_)
        return;
      path_.resize(base);
      path_.append(listing.name(e));
      if (!entry(listing, e, level))
        break; // the folder moved away meanwhile
    }
    path_.resize(base);
  }

  bool entry(FolderListing &listing, FolderListing::Entry &e, int level) {
    bool link = e.type == DT_LNK;
    if (e.type == DT_UNKNOWN) {
      struct stat own {};
      if (::fstatat(listing.fd(), listing.cName(e), &own, AT_SYMLINK_NOFOLLOW) != 0)
        return noteFailure(errno);
      link = S_ISLNK(own.st_mode);
    }
    struct statx st; // filled by the call
    if (const Result<void> examined = listing.status(e, st); !examined)
      return noteFailure(examined.error().code.value());
    const char type = typeLetter(st.stx_mode);
    if (link) {
      record('L', type, st); // a link is never descended into
      return true;
    }
    if (type == 'd' && ::faccessat(listing.fd(), listing.cName(e), R_OK | X_OK, 0) != 0) {
      unreadable(path_);
      return true;
    }
    if (gitignore_ && type == 'f' && listing.name(e) == ".gitignore")
      gitignoreContents(listing, e);
    record('E', type, st);
    if (type != 'd' || (maxDepth_ != 0 && level + 1 >= maxDepth_))
      return true;

    FolderListing &child = listingAt(level + 1);
    if (const Result<void> opened = child.read(listing.fd(), listing.cName(e), false); !opened) {
      if (!gone(opened.error().code.value())) {
        unreadable(path_);
        status_ = 1;
      }
      return true;
    }
    if (level + 1 > kOpenLevels)
      listingAt(level + 1 - kOpenLevels).park();
    path_ += '/';
    walk(level + 1);
    const bool back = listing.unpark(child.fd());
    child.close();
    if (!back) {
      path_.resize(path_.size() - listing.name(e).size() - 1);
      unreadable(path_.empty() ? path_ : path_.substr(0, path_.size() - 1));
      status_ = 1;
    }
    return back;
  }

  // An entry that could not be examined: gone meanwhile is nothing (as
  // find says nothing the reader keeps of it); anything else is named.
  bool noteFailure(int error) {
    if (!gone(error)) {
      unreadable(path_);
      status_ = 1;
    }
    return true;
  }

  void gitignoreContents(const FolderListing &listing, const FolderListing::Entry &e) {
    const int fd = ::openat(listing.fd(), listing.cName(e), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
      return;
    std::string text;
    char buffer[8192];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    out_ += 'G';
    number(static_cast<long long>(text.size()));
    out_ += '\0';
    field(path_);
    out_ += text;
    spill();
  }

  void record(char kind, char type, const struct statx &st) {
    out_ += kind;
    out_ += type;
    out_ += '\0';
    number(static_cast<long long>(st.stx_size));
    out_ += '\0';
    number(st.stx_mtime.tv_sec); // whole seconds: the reader keeps no more
    out_ += '\0';
    char digits[8];
    const auto done = std::to_chars(digits, digits + sizeof digits, st.stx_mode & 07777u, 8);
    out_.append(digits, done.ptr);
    out_ += '\0';
    field(path_);
    spill();
  }

  void unreadable(const std::string &path) {
    out_ += 'U';
    out_ += '\0';
    field(path);
    spill();
  }

  void field(std::string_view text) {
    out_.append(text);
    out_ += '\0';
  }

  void number(long long value) {
    char digits[24];
    const auto done = std::to_chars(digits, digits + sizeof digits, value);
    out_.append(digits, done.ptr);
  }

  void spill() {
    if (out_.size() >= kFlushAt)
      flush();
  }

  bool flush() {
    std::size_t at = 0;
    while (!failed_ && at < out_.size()) {
      const ssize_t n = ::write(fd_, out_.data() + at, out_.size() - at);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        failed_ = true;
      else
        at += static_cast<std::size_t>(n);
    }
    out_.clear();
    return !failed_;
  }

  int fd_;
  int maxDepth_;
  bool gitignore_;
  std::vector<std::unique_ptr<FolderListing>> listings_; // one per depth, reused
  std::string path_;                                     // relative path of the entry at hand
  std::string out_;
  int status_ = 0;
  bool failed_ = false;
};

} // namespace

bool writeListing(int fd, const std::string &root, int maxDepth, bool gitignore) {
  return Writer(fd, maxDepth, gitignore).run(root);
}

} // namespace brisvane
