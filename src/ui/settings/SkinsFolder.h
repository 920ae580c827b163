// The per-user skins folder and the only ways the program reads from it.
//
// The folder is $TMPDIR/qb_skins when TMPDIR names a private folder (owned
// by the user, writable by nobody else), else <temp>/qb_skins-<uid>. It is
// made with mode 0700; a folder of that name that is a link, or that belongs
// to someone else, is refused. Files are opened relative to the folder and
// never through a symbolic link, and names holding '/' are refused, so
// nothing planted there can reach a file outside it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include "engine/Result.h"

namespace brisvane {

// The folder's path (without a trailing '/'), for the given temp folder.
QString skinsFolderPath(const QString &tempFolder);

// Creates the folder when missing and checks it. Errc::NotPrivate for a
// folder of someone else's, ENOTDIR for a link or file in its place.
Result<QString> prepareSkinsFolder(const QString &tempFolder);

// True when path names a real folder (not a link) owned by this user that
// no one else can write into.
bool isPrivateFolder(const QString &path);

// The names of the regular files directly in the folder whose name ends in
// suffix (letter case ignored); links and subfolders are left out.
QStringList listSkinsFolder(const QString &folder, const QString &suffix);

// The bytes of a regular file directly in the folder. Refused: a folder
// that is not private (Errc::NotPrivate), a link (ELOOP), a name with '/'
// (EINVAL), anything but a regular file (Errc::NotReadable), a file larger
// than maxBytes (EFBIG).
Result<QByteArray> readSkinsFolderFile(const QString &folder, const QString &name,
                                       qint64 maxBytes = 4 * 1024 * 1024);

// Writes a file directly in the folder through a FolderTempFile: a link in
// its place is replaced, never followed, and a new file is private (0600).
Result<void> writeSkinsFolderFile(const QString &folder, const QString &name, const QByteArray &bytes);

} // namespace brisvane

namespace brisvane {
// The modification time (ns since the epoch) of a regular file directly in
// the folder; nothing for a link or a missing file.
std::optional<qint64> skinsFolderFileTime(const QString &folder, const QString &name);
} // namespace brisvane
