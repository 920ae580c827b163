// Text helpers shared by the whole program: the folder-text helper and the
// A-to-Z letter folding that every name comparison uses.
#pragma once

#include <string>
#include <string_view>

namespace brisvane {

// text + "/" unless it is empty or already ends in "/". No trimming, no checks.
std::string AddTrailingSeparator(std::string_view text);

constexpr unsigned char foldLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
constexpr unsigned char foldUpper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// Ordinal comparison with A-Z folded; <0, 0, >0 like memcmp.
int compareFolded(std::string_view a, std::string_view b);
bool equalFolded(std::string_view a, std::string_view b);
// Ordinal comparison of plain bytes (unsigned), <0, 0, >0.
int compareBytes(std::string_view a, std::string_view b);

std::string toLowerAscii(std::string_view text);

// Removes leading and trailing characters with codes 0..32.
std::string_view trimControl(std::string_view text);

// Calls `take` with each non-empty piece of a ";"-separated list, trimmed as
// trimControl trims, in list order.
template <typename Take> void forEachListPiece(std::string_view text, Take take) {
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(';', pos);
    if (end == std::string_view::npos)
      end = text.size();
    if (const std::string_view piece = trimControl(text.substr(pos, end - pos)); !piece.empty())
      take(piece);
    pos = end + 1;
  }
}
// Removes leading and trailing blanks only.
std::string_view trimBlanks(std::string_view text);

} // namespace brisvane
