/*
 * Small text helpers shared by the engine: a trailing '/', comparisons with A-Z folded or byte by
 * byte, lowercasing, and trimming of blanks or control bytes.
 */
#include "engine/TextRules.h"

#include <algorithm>
#include <cstring>

namespace brisvane {

// Empty text stays empty; "a" becomes "a/" and "a/" is left as it is.
std::string AddTrailingSeparator(std::string_view text) {
  std::string result(text);
  if (!result.empty() && result.back() != '/')
    result += '/';
  return result;
}

int compareFolded(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // Equal bytes fold alike, so whole equal blocks (the shared folder part of
  // two paths) are passed without folding.
  std::size_t i = 0;
  // Skipping identical blocks cannot change the result; the first differing block is then compared
  // byte by byte with folding from its start.
  while (i + 8 <= n && std::memcmp(a.data() + i, b.data() + i, 8) == 0)
    i += 8;
  for (; i < n; ++i) {
    const unsigned char ca = foldLower(static_cast<unsigned char>(a[i]));
    const unsigned char cb = foldLower(static_cast<unsigned char>(b[i]));
    if (ca != cb)
      return ca < cb ? -1 : 1;
  }
  // When the common part is equal, the shorter text sorts first.
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool equalFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && compareFolded(a, b) == 0;
}

int compareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // memcmp compares bytes as unsigned; when n is 0 it is not called at all, so empty views need no
  // valid data pointer.
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0)
    return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string toLowerAscii(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    c = static_cast<char>(foldLower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimControl(std::string_view text) {
  // Every byte up to 32, the control bytes and the space, is cut from both ends; bytes of 128 and
  // above are kept.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
    text.remove_suffix(1);
  return text;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

} // namespace brisvane
