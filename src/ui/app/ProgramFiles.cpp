#include "ui/app/ProgramFiles.h"

#include <QDir>
#include <QFileInfo>

#include "ProgramInfo.h"

namespace brisvane {

namespace {

// Beside the program first: that is the build folder's layout, and an
// installed program in bin/ has nothing of that name beside it.
QString besideOrInstalled(const QString &programFolder, const QString &beside, const char *installedFolder,
                          const QString &inInstalled) {
  const QString here = QDir(programFolder).filePath(beside);
  if (QFileInfo::exists(here))
    return here;
  return QDir::cleanPath(programFolder + u'/' + QLatin1String(installedFolder) + u'/' + inInstalled);
}

} // namespace

QString companionProgram(const QString &programFolder, const QString &name) {
  return besideOrInstalled(programFolder, name, kCompanionsFromBin, name);
}

QString helpFolderOf(const QString &programFolder) {
  return besideOrInstalled(programFolder, QStringLiteral("help"), kHelpFromBin, QString());
}

} // namespace brisvane
