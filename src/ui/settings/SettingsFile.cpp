/*
 * Writes a settings file by first creating its missing parent folders and then writing the bytes
 * in one whole-file write. Both paths are passed in the local 8-bit encoding from
 * QFile::encodeName.
 */
#include "ui/settings/SettingsFile.h"

#include <QFile>
#include <QFileInfo>

#include "engine/WholeFileWriter.h"
#include "fileops/FileCopy.h"

namespace brisvane {

Result<void> writeSettingsFile(const QString &path, const QByteArray &bytes) {
  // A failure to create the folders is returned as it is, and nothing is written.
  if (Result<void> made = fileops::makeFolders(QFile::encodeName(QFileInfo(path).absolutePath()).toStdString()); !made)
    return made;
  return writeWholeFile(QFile::encodeName(path).toStdString(),
                        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace brisvane
