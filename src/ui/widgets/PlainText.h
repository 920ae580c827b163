// Texts that come from outside the program (file and folder names, paths)
// are shown exactly as they are. Labels take them with Qt::PlainText; a
// hint (tool tip) has no text format of its own and reads anything that
// looks like markup as markup, so it gets the text escaped; so does a
// window title for its one piece of markup.
#pragma once

#include <QString>

namespace brisvane {

// The text of a hint that shows `text` as it is, line breaks kept.
QString plainHint(const QString &text);

// A window title that shows `text` as it is: Qt reads "[*]" in a title as
// the place of the modified mark.
QString plainTitle(const QString &text);

} // namespace brisvane
