// The settings and the saved set-ups are written whole (WholeFileWriter):
// readers see either the old or the new contents, never a mix, and a
// settings file that is a link stays one.
#pragma once

#include <QByteArray>
#include <QString>

#include "engine/Result.h"

namespace brisvane {

// Makes the missing parent folders, then writes `bytes` as the file `path`.
// A failure keeps the errno of the failed step with the path.
Result<void> writeSettingsFile(const QString &path, const QByteArray &bytes);

} // namespace brisvane
