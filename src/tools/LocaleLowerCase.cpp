/*
 * Lower-cases text the way the current locale does: the constructor picks UTF-8, single-byte or
 * other multi-byte handling from the locale's code set and fills a 256-entry byte table. Append
 * then maps each byte through that table, or in UTF-8 decodes each sequence the table cannot
 * answer, lowers it with towlower and encodes it again; invalid bytes pass through unchanged.
 */
#include "tools/LocaleLowerCase.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <langinfo.h>

namespace brisvane {

namespace {

// Decodes one well-formed UTF-8 sequence at the start of `s` (no overlong
// forms, no surrogates, nothing above U+10FFFF); returns its length, or 0.
std::size_t decodeUtf8(std::string_view s, char32_t &cp) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(0);
  std::size_t length;
  char32_t min;
  // C0 and C1 are left out because they only start overlong two-byte forms; longer overlong forms
  // fail the min test, e.g. E0 80 80 decodes to 0, below 0x800.
  if (b0 >= 0xC2 && b0 <= 0xDF)
    length = 2, cp = b0 & 0x1F, min = 0x80;
  else if (b0 >= 0xE0 && b0 <= 0xEF)
    length = 3, cp = b0 & 0x0F, min = 0x800;
  else if (b0 >= 0xF0 && b0 <= 0xF4)
    length = 4, cp = b0 & 0x07, min = 0x10000;
  else
    return 0;
  // A sequence cut off by the end of the text is invalid.
  if (s.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return length;
}

void encodeUtf8(char32_t cp, std::string &out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char32_t lowerCodePoint(char32_t cp) {
  const wint_t lower = std::towlower(static_cast<wint_t>(cp));
  // A lower-case form that is no character keeps the original.
  if (lower > 0x10FFFF || (lower >= 0xD800 && lower <= 0xDFFF))
    return cp;
  return static_cast<char32_t>(lower);
}

} // namespace

LocaleLowerCase::LocaleLowerCase() {
  const char *codeset = nl_langinfo(CODESET);
  // Only these two spellings of the code set select UTF-8 handling; any other code set takes a
  // table path.
  utf8_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  for (int c = 0; c < 256; ++c) {
    unsigned char &byte = bytes_[static_cast<std::size_t>(c)];
    if (utf8_) {
      // In UTF-8 the table keeps only ASCII bytes whose lower form is also ASCII; an entry of 0
      // sends the byte to the decoding path, as it does for every byte of 0x80 and above.
      const char32_t lower = c < 0x80 ? lowerCodePoint(static_cast<char32_t>(c)) : 0;
      byte = lower < 0x80 ? static_cast<unsigned char>(lower) : 0;
    } else if (MB_CUR_MAX == 1) {
      byte = static_cast<unsigned char>(std::tolower(c));
    } else {
      // Another multi-byte code set: only A-Z are certain to be letters.
      byte = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
  }
}

void LocaleLowerCase::Append(std::string_view text, std::string &out) const {
  if (!utf8_) {
    for (char c : text)
      out.push_back(static_cast<char>(bytes_[static_cast<unsigned char>(c)]));
    return;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // An entry of 0 means the table cannot answer, except for byte 0 itself, whose lower form is
    // 0; an ASCII letter lowering to a non-ASCII character is encoded below and may grow to
    // several bytes.
    if (b < 0x80 && (bytes_[b] != 0 || b == 0)) {
      out.push_back(static_cast<char>(bytes_[b]));
      ++i;
      continue;
    }
    char32_t cp = b;
    const std::size_t length = b < 0x80 ? 1 : decodeUtf8(text.substr(i), cp);
    // Advancing one byte lets the next byte start a fresh sequence.
    if (length == 0) { // not valid UTF-8: the byte as it is
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    encodeUtf8(lowerCodePoint(cp), out);
    i += length;
  }
}

} // namespace brisvane
