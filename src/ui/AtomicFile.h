// Writing a whole file so that readers see either the old or the new
// contents, never a mix: the bytes go to a temporary file beside it, which
// replaces the file only when everything was written.
#pragma once

#include <QByteArray>
#include <QString>

#include "engine/Result.h"

namespace brisvane {

// Makes the missing parent folders, then writes `bytes` as the file `path`.
// A failure keeps the errno of the failed step with the path.
Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace brisvane
