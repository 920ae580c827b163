/*
 * Keeps skins in a per-user folder under the temp folder, used only while it is private: a
 * directory owned by the effective user that neither group nor others can write.
 * prepareSkinsFolder creates and checks it. The list, read, write and time calls each reopen the
 * folder without following links. They then work on names relative to that open descriptor, so the
 * folder checked is the folder used.
 */
#include "ui/SkinsFolder.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace brisvane {

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
  // Takes ownership; copying is disabled so the descriptor is closed exactly once.
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

private:
  int fd_;
};

// Allows only a single path component, so a name cannot reach outside the folder.
bool plainName(const QString &name) {
  return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..");
}

bool privateMode(const struct stat &st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Opens the folder itself (never a link in its place) when it is private:
// a folder someone else can write into is not read from at all.
int openFolder(const QString &folder) {
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and the
  // privacy check then runs on the opened descriptor itself.
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !privateMode(st))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

} // namespace

bool isPrivateFolder(const QString &path) {
  struct stat st {};
  // lstat judges a link as a link, which is not a directory.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && privateMode(st);
}

QString skinsFolderPath(const QString &tempFolder) {
  QString t = tempFolder;
  // Trailing slashes are removed but a lone "/" stays; "/tmp/" becomes "/tmp".
  while (t.size() > 1 && t.endsWith(u'/'))
    t.chop(1);
  // The plain name is used only inside a private TMPDIR; otherwise the user id keeps it per user,
  // e.g. "/tmp/qb_skins-1000".
  if (!qEnvironmentVariableIsEmpty("TMPDIR") && isPrivateFolder(t))
    return t + QStringLiteral("/qb_skins");
  return t + QStringLiteral("/qb_skins-") + QString::number(::geteuid());
}

QString prepareSkinsFolder(const QString &tempFolder, QString *why) {
  const QString path = skinsFolderPath(tempFolder);
  const QByteArray native = QFile::encodeName(path);
  auto refuse = [&](const QString &reason) {
    if (why)
      *why = reason;
    return QString();
  };
  // An existing path is accepted here and checked below.
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
    return refuse(QStringLiteral("cannot create ") + path);
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0)
    return refuse(QStringLiteral("cannot read ") + path);
  if (!S_ISDIR(st.st_mode))
    return refuse(path + QStringLiteral(" is not a folder"));
  if (st.st_uid != ::geteuid())
    return refuse(path + QStringLiteral(" belongs to another user"));
  // Group or other permission bits are removed rather than refused.
  if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
    return refuse(QStringLiteral("cannot make ") + path + QStringLiteral(" private"));
  return path;
}

QStringList listSkinsFolder(const QString &folder, const QString &suffix) {
  QStringList names;
  const int fd = openFolder(folder);
  if (fd < 0)
    return names;
  // fdopendir takes over fd, so closedir later closes it; fd is closed here only when fdopendir
  // fails.
  DIR *dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (const dirent *e = ::readdir(dir)) {
    const QString name = QFile::decodeName(e->d_name);
    if (!name.endsWith(suffix, Qt::CaseInsensitive))
      continue;
    struct stat st {};
    // Only regular files with the suffix, matched ignoring case, are listed; links are not
    // followed.
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      names << name;
  }
  ::closedir(dir);
  return names;
}

std::optional<QByteArray> readSkinsFolderFile(const QString &folder, const QString &name, qint64 maxBytes) {
  if (!plainName(name))
    return std::nullopt;
  const Fd dir(openFolder(folder));
  if (!dir.valid())
    return std::nullopt;
  // O_NONBLOCK keeps the open from blocking on a FIFO, which the type check below then rejects.
  const Fd file(::openat(dir.get(), QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
    return std::nullopt;
  QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += n;
  }
  // A short read returns just the bytes read so far.
  bytes.truncate(done);
  return bytes;
}

bool writeSkinsFolderFile(const QString &folder, const QString &name, const QByteArray &bytes) {
  if (!plainName(name))
    return false;
  const Fd dir(openFolder(folder));
  if (!dir.valid())
    return false;
  const QByteArray target = QFile::encodeName(name);
  // Example temp name: ".a.skin.tmp4321". A leftover with this process id is removed first so that
  // O_EXCL can create the file.
  const QByteArray temp = "." + target + ".tmp" + QByteArray::number(::getpid());
  ::unlinkat(dir.get(), temp.constData(), 0);
  const Fd file(::openat(dir.get(), temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid())
    return false;
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.get(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ::unlinkat(dir.get(), temp.constData(), 0);
      return false;
    }
    done += n;
  }
  // renameat replaces the target in one step, so readers see either the old file or the whole new
  // one.
  if (::renameat(dir.get(), temp.constData(), dir.get(), target.constData()) != 0) {
    ::unlinkat(dir.get(), temp.constData(), 0);
    return false;
  }
  return true;
}

} // namespace brisvane

namespace brisvane {
std::optional<qint64> skinsFolderFileTime(const QString &folder, const QString &name) {
  if (!plainName(name))
    return std::nullopt;
  const Fd dir(openFolder(folder));
  struct stat st {};
  if (!dir.valid() || ::fstatat(dir.get(), QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode))
    return std::nullopt;
  // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
  return static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}
} // namespace brisvane
