// Starts a program with an argument list (no shell, so blanks or shell
// characters in paths stay part of their argument), waits for it while the
// event loop keeps running, and returns its exit code, or -1 when it could
// not be started or did not exit normally.
#pragma once

#include <QString>
#include <QStringList>

namespace brisvane {

int runAndWait(const QString &program, const QStringList &arguments);

// Start-up step: creates the per-user skins folder (SkinsFolder.h) and runs
// the skins companion "brisvane-skins" of the program in programFolder
// (ProgramFiles.h) on it. Returns
// run-and-wait's result; -1 as well when the folder is refused.
int installSkins(const QString &programFolder, const QString &tempFolder);

// The temporary-files folder: $TMPDIR, else /tmp, ending in '/'.
QString tempFolder();

} // namespace brisvane
