// The binary shapes the window-state store writes: a string list in the
// component-streaming form, the "MainForm" flag and the empty "MRUList".
#pragma once

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace brisvane {

// Kind 8 (list), then 0x01, one item per entry (0x06 short ASCII, 0x0C long
// ASCII, 0x14 UTF-8 for anything else), then 0x00. Entries are bytes.
QByteArray encodeStringList(const std::vector<std::string> &entries);
// Nothing when the value is not a well-formed list.
std::optional<std::vector<std::string>> decodeStringList(const QByteArray &value);

// Kind 4 (flag) and one byte.
QByteArray encodeFlag(bool on);
std::optional<bool> decodeFlag(const QByteArray &value);

// Kind 7 (comma text) with length 0.
QByteArray emptyCommaText();

} // namespace brisvane
