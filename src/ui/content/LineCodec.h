// The characters of a line as the text panes show and edit them. Bytes that
// are not valid UTF-8 become the characters U+DC80..U+DCFF and turn back
// into the same bytes, so editing a line never changes what was not typed.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace brisvane {

QString decodeLine(std::string_view bytes);
std::string encodeLine(QStringView text);

// A decoded line as it is drawn: the stand-ins for invalid bytes shown as
// replacement characters, TABs expanded to the next multiple of eight.
QString shownLine(const QString &decoded);
// The column in shownLine() of column `column` of the decoded line.
int shownColumn(const QString &decoded, int column);

// Whether `column` splits a pair of UTF-16 units (a character beyond U+FFFF).
bool splitsCharacter(const QString &text, int column);

} // namespace brisvane
