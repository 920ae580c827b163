// Where the program finds its read-only files: the companion programs and
// the help pages. Both are found from the executable's own folder, so the
// same program runs from the build folder, where they sit beside it, and
// from an install prefix (bin/brisvane, libexec/brisvane/brisvane-skins,
// share/brisvane/help/), wherever that prefix is.
#pragma once

#include <QString>

namespace brisvane {

// The companion program `name` of a program in programFolder: beside it
// when there, else in the installed companions folder. The path may name
// no file (a companion is optional).
QString companionProgram(const QString &programFolder, const QString &name);

// The help pages' folder of a program in programFolder: "help" beside it
// when there, else the installed help folder.
QString helpFolderOf(const QString &programFolder);

} // namespace brisvane
