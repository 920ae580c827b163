/*
 * Finds, creates and reads the per-user skins folder through POSIX calls. prepareSkinsFolder makes
 * the folder at skinsFolderPath and tightens its mode. Every later access goes through openFolder,
 * which opens the folder without following a link, checks ownership and write bits on the opened
 * descriptor, and then works relative to that descriptor with openat or fstatat. File names are
 * checked by plainName before any folder is opened, and descriptors are closed by Fd or closedir.
 */
#include "ui/settings/SkinsFolder.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/FolderTempFile.h"

namespace brisvane {

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  // Copying is deleted so one descriptor is never closed twice.
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

private:
  int fd_;
};

std::string native(const QString &path) { return QFile::encodeName(path).toStdString(); }

// The default errno is read at each call before native() runs, so it keeps the error of the call
// that just failed.
Error failure(const QString &path, int error = errno) { return Error::fromErrno(error, native(path)); }

bool plainName(const QString &name) {
  // Rejects "." and ".." as well as names containing '/', so the name stays a single entry inside
  // the folder.
  return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..");
}

bool privateMode(const struct stat &st) {
  // Group and others may read the folder but neither may write to it; the owner must be this
  // process's effective user.
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Opens the folder itself (never a link in its place) when it is private:
// a folder someone else can write into is not read from at all.
Result<int> openFolder(const QString &folder) {
  // O_NOFOLLOW makes a link in the folder's place fail with ELOOP, and O_DIRECTORY makes anything
  // but a folder fail.
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return failure(folder);
  struct stat st {};
  // The checks run on the opened descriptor, so they apply to the very folder that later reads go
  // through; the caller owns the returned descriptor.
  if (::fstat(fd, &st) != 0 || !privateMode(st)) {
    ::close(fd);
    return Error(Errc::NotPrivate, native(folder));
  }
  return fd;
}

// The folder opened for a file directly in it, once the name is a plain one.
Result<int> openFolderFor(const QString &folder, const QString &name) {
  if (!plainName(name))
    return failure(name, EINVAL);
  return openFolder(folder);
}

} // namespace

bool isPrivateFolder(const QString &path) {
  struct stat st {};
  // lstat does not follow a link, so a link to a private folder is refused.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && privateMode(st);
}

QString skinsFolderPath(const QString &tempFolder) {
  QString t = tempFolder;
  // Keeps a lone "/"; "/tmp//" becomes "/tmp".
  while (t.size() > 1 && t.endsWith(u'/'))
    t.chop(1);
  if (!qEnvironmentVariableIsEmpty("TMPDIR") && isPrivateFolder(t))
    return t + QStringLiteral("/qb_skins");
  // Example: "/tmp/" for user 1000 gives "/tmp/qb_skins-1000"; the shorter name is used only when
  // TMPDIR is set and tempFolder is private.
  return t + QStringLiteral("/qb_skins-") + QString::number(::geteuid());
}

Result<QString> prepareSkinsFolder(const QString &tempFolder) {
  const QString path = skinsFolderPath(tempFolder);
  const QByteArray name = QFile::encodeName(path);
  // An existing entry is accepted here and checked below, since it may not be a folder or may not
  // be this user's.
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
    return failure(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0)
    return failure(path);
  // lstat reports a link as a link, so a link in the folder's place stops here with ENOTDIR.
  if (!S_ISDIR(st.st_mode))
    return failure(path, ENOTDIR);
  if (st.st_uid != ::geteuid())
    return Error(Errc::NotPrivate, native(path));
  // Any group or other permission bit, read bits included, is cleared back to 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
    return failure(path);
  return path;
}

QStringList listSkinsFolder(const QString &folder, const QString &suffix) {
  QStringList names;
  const Result<int> opened = openFolder(folder);
  // Any refusal gives an empty list rather than an error.
  if (!opened)
    return names;
  const int fd = *opened;
  DIR *dir = ::fdopendir(fd);
  // On success the DIR takes over fd and closedir closes it; only on failure is it closed here.
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (const dirent *e = ::readdir(dir)) {
    const QString name = QFile::decodeName(e->d_name);
    if (!name.endsWith(suffix, Qt::CaseInsensitive))
      continue;
    struct stat st {};
    // The entry is checked without following links, so a link to a regular file is left out; names
    // come in readdir's order, unsorted.
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      names << name;
  }
  ::closedir(dir);
  return names;
}

Result<QByteArray> readSkinsFolderFile(const QString &folder, const QString &name, qint64 maxBytes) {
  const Result<int> opened = openFolderFor(folder, name);
  if (!opened)
    return opened.error();
  const Fd dir(*opened);
  const QString path = folder + u'/' + name;
  // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG check below then refuses.
  const Fd file(::openat(dir.get(), QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!file.valid() || ::fstat(file.get(), &st) != 0)
    return failure(path);
  if (!S_ISREG(st.st_mode))
    return Error(Errc::NotReadable, native(path));
  // The size is checked before the buffer is allocated.
  if (st.st_size > maxBytes)
    return failure(path, EFBIG);
  QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + done, static_cast<size_t>(bytes.size() - done));
    // A read interrupted by a signal is retried.
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return failure(path);
    if (n == 0)
      break; // the file shrank meanwhile: what is there
    done += n;
  }
  // A file that grew after fstat is read only up to its earlier size.
  bytes.truncate(done);
  return bytes;
}

Result<void> writeSkinsFolderFile(const QString &folder, const QString &name, const QByteArray &bytes) {
  const Result<int> opened = openFolderFor(folder, name);
  if (!opened)
    return opened.error();
  const Fd dir(*opened);
  // dir lives until this function returns, so the descriptor given to create stays open through
  // write and commit.
  Result<FolderTempFile> file =
      FolderTempFile::create(dir.get(), QFile::encodeName(name).toStdString(), native(folder + u'/' + name), 0600);
  if (!file)
    return file.error();
  if (Result<void> written = file->write({bytes.constData(), static_cast<std::size_t>(bytes.size())}); !written)
    return written;
  return file->commit();
}

} // namespace brisvane

namespace brisvane {
std::optional<qint64> skinsFolderFileTime(const QString &folder, const QString &name) {
  if (!plainName(name))
    return std::nullopt;
  // A refused folder becomes -1, which Fd treats as invalid and never closes.
  const Fd dir(openFolder(folder).valueOr(-1));
  struct stat st {};
  if (!dir.valid() || ::fstatat(dir.get(), QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode))
    return std::nullopt;
  // The time is in nanoseconds: 2 s and 5 ns give 2000000005.
  return static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}
} // namespace brisvane
