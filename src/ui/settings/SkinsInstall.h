// Start-up step: the skins companion "brisvane-skins" of the program
// (ProgramFiles.h) fills the per-user skins folder (SkinsFolder.h). It runs
// beside the window, which keeps its event loop to itself: the outcome
// comes back through a callback.
#pragma once

#include <QString>

#include <functional>

class QObject;
class QProcess;

namespace brisvane {

// Creates the skins folder under tempFolder and starts the companion of the
// program in programFolder on it. `done` gets the companion's exit code on
// `owner`'s thread once it has ended, or -1 when it did not exit normally;
// at once (before this returns) -1 when the folder is refused or there is
// no companion to run. Returns the running companion (owned by `owner`),
// or null when `done` has run already.
QProcess *startSkinsInstall(const QString &programFolder, const QString &tempFolder, QObject *owner,
                       std::function<void(int result)> done);

// The temporary-files folder: $TMPDIR, else /tmp, ending in '/'.
QString tempFolder();

} // namespace brisvane
