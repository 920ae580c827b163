/*
 * Converts between the bytes of a line and the UTF-16 text the panes edit, and maps decoded
 * columns to drawn columns. decodeLine and encodeLine undo each other for UTF-8 text. Each byte
 * that starts no valid sequence becomes the one character 0xDC00 plus that byte, and encodeLine
 * turns such a character back into that single byte. shownLine and shownColumn both expand TAB to
 * the next multiple of eight, so a column computed by one matches the text drawn by the other.
 */
#include "ui/content/LineCodec.h"

namespace brisvane {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Only bytes 0x80..0xFF can fail to decode, so escapes use just this half of the low-surrogate
// range.
bool isEscape(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

void appendUtf8(char32_t cp, std::string &out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

} // namespace

QString decodeLine(std::string_view bytes, bool eightBit) {
  if (eightBit)
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.append(QChar(b));
      ++i;
      continue;
    }
    std::size_t len = 0;
    char32_t cp = 0, least = 0;
    // Lead bytes 0xC0, 0xC1, 0xF5..0xFF and continuation bytes 0x80..0xBF leave len at 0, which
    // makes them invalid.
    if (b >= 0xC2 && b <= 0xDF)
      len = 2, cp = b & 0x1F, least = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
      len = 3, cp = b & 0x0F, least = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
      len = 4, cp = b & 0x07, least = 0x10000;
    bool valid = len > 0 && i + len <= n;
    for (std::size_t k = 1; valid && k < len; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      valid = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and encoded surrogates. For example, E0 80 80
    // gives 0, which is below 0x800. This leaves each code point with one byte form, so
    // re-encoding gives back the same bytes.
    valid = valid && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!valid) {
      // Only the lead byte is escaped, and decoding resumes at the next byte, so a truncated
      // sequence becomes one escape per byte.
      out.append(QChar(static_cast<char16_t>(kEscapeBase + b)));
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      out.append(QChar(QChar::highSurrogate(cp)));
      out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
      out.append(QChar(static_cast<char16_t>(cp)));
    }
    i += len;
  }
  return out;
}

bool encodable(QStringView text, bool eightBit) {
  if (!eightBit)
    return true;
  for (QChar c : text)
    if (c.unicode() > 0xFF)
      return false;
  return true;
}

std::string encodeLine(QStringView text, bool eightBit) {
  if (eightBit) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
      bytes += c.unicode() > 0xFF ? '?' : static_cast<char>(c.unicode());
    return bytes;
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // A surrogate pair is checked before escapes, so a low surrogate that completes a pair is
    // never taken as an escape.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      appendUtf8(QChar::surrogateToUcs4(c, text[i + 1].unicode()), out);
      ++i;
    } else if (isEscape(c)) {
      // An escape gives back its byte: U+DCA9 becomes byte 0xA9.
      out += static_cast<char>(c - kEscapeBase);
    } else if (QChar::isSurrogate(c)) {
      appendUtf8(0xFFFD, out);
    } else {
      appendUtf8(c, out);
    }
  }
  return out;
}

QString shownLine(const QString &decoded) {
  QString out;
  out.reserve(decoded.size());
  for (qsizetype i = 0; i < decoded.size(); ++i) {
    const QChar c = decoded[i];
    if (c == QLatin1Char('\t'))
      out.append(QString(8 - out.size() % 8, QLatin1Char(' ')));
    else if (isEscape(c.unicode()) && (i == 0 || !decoded[i - 1].isHighSurrogate()))
      out.append(QChar(QChar::ReplacementCharacter));
    else
      out.append(c);
  }
  return out;
}

int shownColumn(const QString &decoded, int column) {
  int shown = 0;
  for (int i = 0; i < column && i < decoded.size(); ++i)
    shown = decoded[i] == QLatin1Char('\t') ? shown + 8 - shown % 8 : shown + 1;
  return shown;
}

bool splitsCharacter(const QString &text, int column) {
  // For example, column 1 of a string holding one character beyond U+FFFF lies between its two
  // halves.
  return column > 0 && column < text.size() && text[column - 1].isHighSurrogate() && text[column].isLowSurrogate();
}

} // namespace brisvane
