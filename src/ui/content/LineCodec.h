// The characters of a line as the text panes show and edit them. In UTF-8
// text, bytes that are not valid UTF-8 become the characters U+DC80..U+DCFF
// and turn back into the same bytes, so editing a line never changes what
// was not typed. In 8-bit text each byte is the Latin-1 character of its
// value.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace brisvane {

QString decodeLine(std::string_view bytes, bool eightBit = false);
// Characters 8-bit text cannot hold become '?': check encodable() first.
std::string encodeLine(QStringView text, bool eightBit = false);
bool encodable(QStringView text, bool eightBit);

// A decoded line as it is drawn: the stand-ins for invalid bytes shown as
// replacement characters, TABs expanded to the next multiple of eight.
QString shownLine(const QString &decoded);
// The column in shownLine() of column `column` of the decoded line.
int shownColumn(const QString &decoded, int column);

// Whether `column` splits a pair of UTF-16 units (a character beyond U+FFFF).
bool splitsCharacter(const QString &text, int column);

} // namespace brisvane
