// The grid's display format from the user's locale: DatePattern from the
// short date format's first letter, the separators, and the short date and
// long time forms behind the "c" format.
#pragma once

#include <QLocale>
#include <QString>

#include "engine/DisplayFormat.h"

namespace brisvane {

// A Qt date/time format (M, MM, d, yy, h, H, m, s, AP, 'text') in the
// engine's pattern syntax (m for months, n for minutes, ampm for the marker).
std::string patternFromQtFormat(const QString &qtFormat);

DisplayFormat displayFormatFor(const QLocale &locale);

} // namespace brisvane
