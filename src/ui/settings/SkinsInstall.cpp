/*
 * Runs the skins companion program on a prepared skins folder and reports its outcome through a
 * callback exactly once. startSkinsInstall prepares the folder, starts the QProcess, and routes
 * both its finished and errorOccurred signals to one shared completion function.
 */
#include "ui/settings/SkinsInstall.h"

#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <utility>

#include "ui/app/ProgramFiles.h"
#include "ui/settings/SkinsFolder.h"

namespace brisvane {

QProcess *startSkinsInstall(const QString &programFolder, const QString &temp, QObject *owner,
                       std::function<void(int result)> done) {
  const Result<QString> skins = prepareSkinsFolder(temp);
  const QString program = companionProgram(programFolder, QStringLiteral("brisvane-skins"));
  // An absent companion is the usual case: do not pay for a failed start.
  if (!skins || !QFileInfo(program).isExecutable()) {
    done(-1);
    return nullptr;
  }
  auto *process = new QProcess(owner);
  // The companion's output goes straight to this program's own standard output and error.
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  // A crash reports both an error and the end: `done` runs once.
  auto finish = std::make_shared<std::function<void(int)>>([process, done = std::move(done)](int result) {
    process->deleteLater();
    done(result);
  });
  QObject::connect(process, &QProcess::finished, owner, [finish](int code, QProcess::ExitStatus status) {
    if (auto run = std::exchange(*finish, nullptr))
      run(status == QProcess::NormalExit ? code : -1);
  });
  QObject::connect(process, &QProcess::errorOccurred, owner, [finish](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart)
      return; // the end follows
    if (auto run = std::exchange(*finish, nullptr))
      run(-1);
  });
  process->start(program, {QStringLiteral("-over=all"), *skins});
  return process;
}

QString tempFolder() {
  QString t = qEnvironmentVariable("TMPDIR");
  if (t.isEmpty())
    t = QStringLiteral("/tmp");
  // Example: with TMPDIR unset, the result is "/tmp/".
  if (!t.endsWith(u'/'))
    t += u'/';
  return t;
}

} // namespace brisvane
