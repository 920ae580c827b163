/*
 * Runs companion programs, waiting while a local event loop keeps the window responsive, and
 * supplies the temporary folder and the skins install step built on that wait.
 */
#include "ui/commands/RunAndWait.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#include "ui/app/ProgramFiles.h"
#include "ui/settings/SkinsFolder.h"

namespace brisvane {

int runAndWait(const QString &program, const QStringList &arguments) {
  // An absent companion is the usual case: do not pay for a failed start.
  if (!QFileInfo(program).isExecutable())
    return -1;
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  process.start(program, arguments);
  if (!process.waitForStarted())
    return -1;
  // A process that has already ended before the loop starts would never quit it, so the loop runs
  // only while the process still runs.
  if (process.state() != QProcess::NotRunning)
    loop.exec();
  // errorOccurred can quit the loop while the process still runs, so this waits without a time
  // limit.
  if (process.state() != QProcess::NotRunning)
    process.waitForFinished(-1);
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString tempFolder() {
  QString t = qEnvironmentVariable("TMPDIR");
  if (t.isEmpty())
    t = QStringLiteral("/tmp");
  // For example, "/var/tmp" becomes "/var/tmp/", while "/tmp/" stays as it is.
  if (!t.endsWith(u'/'))
    t += u'/';
  return t;
}

int installSkins(const QString &programFolder, const QString &temp) {
  const Result<QString> skins = prepareSkinsFolder(temp);
  if (!skins)
    return -1;
  return runAndWait(companionProgram(programFolder, QStringLiteral("brisvane-skins")), {QStringLiteral("-over=all"), *skins});
}

} // namespace brisvane
