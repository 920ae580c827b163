#include "fileops/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/PathForm.h"

namespace brisvane::fileops {

namespace {

// The failed step: the system's reason and what was being done to which path.
Error failure(const std::string &what, int error = errno) { return Error::fromErrno(error, what); }

// A folder that belongs to us and is no link: the only kind a trash may use.
bool ownFolder(const std::string &path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

bool makeOwnFolder(const std::string &path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return false;
  return ownFolder(path);
}

// files/ and info/ inside a trash folder.
bool prepareTrash(const std::string &trash) {
  return makeOwnFolder(trash) && makeOwnFolder(trash + "/files") && makeOwnFolder(trash + "/info");
}

bool mountId(const std::string &path, std::uint64_t &id) {
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MNT_ID, &info) != 0 || !(info.stx_mask & STATX_MNT_ID))
    return false;
  id = info.stx_mnt_id;
  return true;
}

// The top folder of the mount that holds `folder` (a real path).
std::string mountTop(const std::string &folder) {
  std::uint64_t id = 0;
  if (!mountId(folder, id))
    return {};
  std::string top = folder;
  while (top != "/") {
    std::string parent(pathPart(top));
    if (parent.size() > 1)
      parent.pop_back();
    std::uint64_t parentId = 0;
    if (!mountId(parent, parentId) || parentId != id)
      break;
    top = parent;
  }
  return top;
}

std::string localStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

bool writeAll(int fd, const std::string &text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A trash folder and the mount top it belongs to (empty: the home trash).
struct TrashPlace {
  std::string folder, topdir;
};

// Moves the item into one trash folder; EXDEV when the trash is on another
// file system.
Result<void> trashInto(const TrashPlace &place, int folder, const std::string &itemName,
                       const std::string &originalPath) {
  const std::string &trash = place.folder;
  const std::string info = trashInfoText(originalPath, place.topdir, localStamp());
  for (int n = 1; n < 10000; ++n) {
    const std::string name = trashName(itemName, n);
    const std::string infoPath = trash + "/info/" + name + ".trashinfo";
    const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return failure("write " + infoPath);
    }
    const bool written = writeAll(fd, info) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written) {
      ::unlink(infoPath.c_str());
      return failure("write " + infoPath, writeError);
    }
    const std::string filesPath = trash + "/files/" + name;
    if (::renameat2(folder, itemName.c_str(), AT_FDCWD, filesPath.c_str(), RENAME_NOREPLACE) == 0)
      return {};
    const int error = errno;
    ::unlink(infoPath.c_str());
    if (error == EEXIST)
      continue; // a stray entry in files/ without its info: next name
    return failure("move " + originalPath + " to " + trash, error);
  }
  return failure("find a free name in " + trash, EEXIST);
}

// The real path of an open folder.
std::string pathOfFolder(int folder) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(link, buffer, sizeof buffer - 1);
  if (n <= 0)
    return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

bool mountIdAt(int folder, std::uint64_t &id) {
  struct statx info {};
  if (::statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0 || !(info.stx_mask & STATX_MNT_ID))
    return false;
  id = info.stx_mnt_id;
  return true;
}

} // namespace

std::string trashName(const std::string &base, int n) {
  constexpr std::size_t kLongest = NAME_MAX - sizeof(".trashinfo") + 1 - 8; // room for ".trashinfo" and ".NNNN"
  std::string name = base;
  if (name.size() > kLongest) {
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
      --cut; // never in the middle of a UTF-8 character
    name.resize(cut);
  }
  return n == 1 ? name : name + "." + std::to_string(n);
}

std::string trashInfoText(const std::string &originalPath, const std::string &topdir, const std::string &stamp) {
  std::string path = originalPath;
  // Below its mount's top the path is relative, so the trash stays right
  // wherever the file system is mounted next time.
  const std::string prefix = topdir == "/" ? topdir : topdir + "/";
  if (!topdir.empty() && path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
    path.erase(0, prefix.size());
  return "[Trash Info]\nPath=" + encodeTrashPath(path) + "\nDeletionDate=" + stamp + "\n";
}

std::string encodeTrashPath(const std::string &path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::strchr("/-_.~!$&'()*+,;=:@", c) != nullptr) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

Result<std::string> homeTrash() {
  std::string data;
  const char *xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    data = xdg;
  } else {
    const char *home = std::getenv("HOME");
    if (!home || home[0] != '/')
      return failure("find the home folder", ENOENT);
    data = std::string(home) + "/.local/share";
  }
  // Parents made here get the data folder's usual private mode.
  std::string partial;
  for (std::size_t start = 1; start <= data.size();) {
    std::size_t slash = data.find('/', start);
    if (slash == std::string::npos)
      slash = data.size();
    partial = data.substr(0, slash);
    start = slash + 1;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
      return failure("make " + partial);
  }
  std::string trash = data + "/Trash";
  if (!prepareTrash(trash))
    return failure("make the trash " + trash);
  return trash;
}

Result<void> moveToTrash(const std::string &path) {
  std::string item = expandPath(path);
  while (item.size() > 1 && item.back() == '/')
    item.pop_back();
  if (item.empty() || item == "/")
    return failure("find " + path, ENOENT);
  const std::string folder(pathPart(item));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return failure("find the folder of " + path);
  Result<void> trashed = moveToTrashAt(fd, std::string(namePart(item)), path);
  ::close(fd);
  return trashed;
}

Result<void> moveToTrashAt(int folder, const std::string &name, const std::string &shown) {
  struct stat info {};
  if (name.empty() || name == "." || name == ".." || ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return failure("find " + shown);
  const std::string realParent = pathOfFolder(folder);
  if (realParent.empty() || realParent[0] != '/')
    return failure("find the folder of " + shown, ENOENT);
  const std::string item = (realParent == "/" ? std::string() : realParent) + "/" + name;

  std::uint64_t itemMount = 0;
  if (!mountIdAt(folder, itemMount))
    return failure("read the mount of " + shown);

  std::vector<TrashPlace> candidates;
  // Without a home trash (no home folder, no room) the mount's own trash may still serve.
  const Result<std::string> home = homeTrash();
  std::uint64_t homeMount = 0;
  if (home && mountId(*home, homeMount) && homeMount == itemMount)
    candidates.push_back({*home, {}});
  const std::string top = mountTop(realParent);
  if (!top.empty()) {
    const std::string prefix = top == "/" ? std::string() : top;
    const std::string uid = std::to_string(::geteuid());
    // An administrator-made $topdir/.Trash must be a sticky folder, no link.
    struct stat shared {};
    if (::lstat((prefix + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX))
      candidates.push_back({prefix + "/.Trash/" + uid, top});
    candidates.push_back({prefix + "/.Trash-" + uid, top});
  }

  for (const TrashPlace &trash : candidates) {
    if (item == trash.folder || item.compare(0, trash.folder.size() + 1, trash.folder + "/") == 0)
      continue; // never into itself
    if (!prepareTrash(trash.folder))
      continue;
    Result<void> trashed = trashInto(trash, folder, name, item);
    if (trashed || trashed.error().code != std::errc::cross_device_link)
      return trashed;
  }
  return Error(Errc::NoTrash, shown);
}

} // namespace brisvane::fileops
