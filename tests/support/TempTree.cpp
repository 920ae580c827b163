/*
 * Creates throwaway folder trees for tests and removes them again. The constructor makes a unique
 * folder under TMPDIR, or /tmp when it is unset. The destructor deletes that folder and everything
 * below it through directory descriptors, opening up permissions on the way, so trees left
 * read-only or very deep still go. file, text and dir write below the root and create any missing
 * parent folders. deepChain builds chains too deep for ordinary paths, and setTime and setEpoch
 * stamp modification times. makeWritable restores folder modes so that a later path-based removal
 * can descend.
 */
#include "support/TempTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {

std::string fileContents(const std::filesystem::path &path) {
  // A missing or unreadable file leaves the stream failed, so the iterator range is empty and the
  // result is "".
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path makeTempDir(const std::string &prefix) {
  const char *tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the trailing six X's in place, so the template is copied into a writable,
  // NUL-terminated buffer.
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data()))
    throw std::runtime_error("mkdtemp failed");
  return fs::path(buf.data());
}

void makeWritable(const fs::path &root) {
  std::error_code ec;
  ::chmod(root.c_str(), 0755);
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Any iteration error ends the walk, and folders not yet reached keep their modes.
    if (ec)
      break;
    // Symlinked folders are skipped because chmod follows links and would change modes outside the
    // tree.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      ::chmod(it->path().c_str(), 0755);
  }
}

namespace {
// Removes `name` inside the open folder `at` with everything below it,
// through descriptors, so no path length limit applies.
void removeAt(int at, const char *name) {
  // Files and symlinks go on this first try. A folder fails here because AT_REMOVEDIR is not
  // given, and it falls through to the recursive removal.
  if (::unlinkat(at, name, 0) == 0)
    return;
  ::fchmodat(at, name, 0700, 0);
  const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // If the entry cannot be opened as a folder, nothing more can be done with it.
  if (fd < 0)
    return;
  if (DIR *dir = ::fdopendir(fd)) {
    // All names are collected before anything is removed, so deletions do not disturb the readdir
    // walk.
    std::vector<std::string> names;
    while (const dirent *e = ::readdir(dir))
      if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..")
        names.emplace_back(e->d_name);
    for (const std::string &child : names)
      removeAt(::dirfd(dir), child.c_str());
    ::closedir(dir);
  } else {
    ::close(fd);
  }
  ::unlinkat(at, name, AT_REMOVEDIR);
}
} // namespace

TempTree::TempTree() : root_(makeTempDir("tree-")) {}

TempTree::~TempTree() { removeAt(AT_FDCWD, root_.c_str()); }

std::string TempTree::deepChain(const std::string &relative, int levels, const std::string &name,
                                const std::string &leaf) {
  // Each level is made and opened through the previous level's descriptor, so no call ever sees
  // the full path. mkdirat's result is ignored, so an existing folder of that name is reused. A
  // failed open ends the loop with fd < 0, which leads to the throw below.
  int fd = ::open(dir(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string path = relative;
  for (int i = 0; i < levels && fd >= 0; ++i) {
    ::mkdirat(fd, name.c_str(), 0755);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = next;
    path += "/" + name;
  }
  const int file = fd >= 0 ? ::openat(fd, leaf.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
  if (file < 0 || ::write(file, "x", 1) != 1)
    throw std::runtime_error("cannot make the deep chain below " + relative);
  ::close(file);
  ::close(fd);
  // The path returned is relative to the root. For example, relative "a", 2 levels, name "d" and
  // leaf "f" give "a/d/d/f".
  return path + "/" + leaf;
}

std::string TempTree::path(const std::string &relative) const {
  // An empty relative path gives the root followed by '/'.
  return relative.empty() ? root_.string() + "/" : (root_ / relative).string();
}

fs::path TempTree::file(const std::string &relative, std::uint64_t size, char fill) {
  const fs::path p = root_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  // Data is written in 64 KiB chunks, so large sizes never need a buffer that big. For example, a
  // size of 150000 writes 65536, then 65536, then 18928 bytes.
  std::string chunk(64 * 1024, fill);
  while (size > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, chunk.size()));
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    size -= n;
  }
  // This one check after the loop catches both a failed open and a failed write. A size of 0
  // leaves an empty, truncated file.
  if (!out)
    throw std::runtime_error("cannot write " + p.string());
  return p;
}

fs::path TempTree::text(const std::string &relative, const std::string &contents) {
  const fs::path p = root_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << contents;
  return p;
}

fs::path TempTree::dir(const std::string &relative) {
  const fs::path p = root_ / relative;
  fs::create_directories(p);
  return p;
}

void TempTree::setTime(const std::string &relative, int year, int month, int day, int hour,
                       int minute, int second) {
  // The fields are shifted to tm's bases: years count from 1900 and months from 0. tm_isdst = -1
  // lets mktime choose daylight saving itself, so the fields are read as local time.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  setEpoch(relative, std::mktime(&tm));
}

void TempTree::setEpoch(const std::string &relative, std::time_t seconds) {
  const fs::path p = root_ / relative;
  struct timespec times[2];
  times[0].tv_sec = seconds;
  times[0].tv_nsec = 0;
  // The access and modification times are set to the same whole second.
  times[1] = times[0];
  // AT_SYMLINK_NOFOLLOW stamps a symlink itself rather than its target.
  if (::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::runtime_error("utimensat failed on " + p.string());
}

} // namespace testsupport
