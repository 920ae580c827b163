#include "ui/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include "fileops/FileCopy.h"

namespace brisvane {

Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes) {
  if (Result<void> made = fileops::makeFolders(QFile::encodeName(QFileInfo(path).absolutePath()).toStdString()); !made)
    return made;
  // QFileDevice keeps only its own kinds of error; the system's reason of
  // the step that failed is still in errno.
  QSaveFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    return Error::fromErrno(errno != 0 ? errno : EIO, QFile::encodeName(path).toStdString());
  return {};
}

} // namespace brisvane
