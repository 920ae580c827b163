/*
 * Qt wrappers over the engine's path lookup. Each converts its arguments to local 8-bit paths with
 * QFile's file-name encoding, calls the engine function, and decodes the result back to a QString.
 */
#include "ui/app/ProgramFiles.h"

#include <QFile>

#include "ProgramInfo.h"
#include "engine/ProgramFolder.h"

namespace brisvane {

namespace {
std::string local(const QString &path) { return QFile::encodeName(path).toStdString(); }
QString fromLocal(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
} // namespace

QString companionProgram(const QString &programFolder, const QString &name) {
  return fromLocal(brisvane::companionProgram(local(programFolder), local(name)));
}

QString helpFolderOf(const QString &programFolder) {
  return fromLocal(besideOrInstalled(local(programFolder), "help", kHelpFromBin, {}));
}

} // namespace brisvane
