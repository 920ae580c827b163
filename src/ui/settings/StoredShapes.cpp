/*
 * Builds and parses the byte values the window-state store keeps: each starts with a 4-byte
 * little-endian kind number, followed by a payload. A string list carries a list marker, one
 * tagged, length-prefixed item per entry and an end marker. A flag carries one byte, and the empty
 * comma text carries a zero length. The encoders and decoders share the little-endian helpers, and
 * each decoder gives nothing unless the kind, tags and lengths match exactly.
 */
#include "ui/settings/StoredShapes.h"

#include <cstdint>

namespace brisvane {

namespace {

enum : std::uint8_t { kList = 0x01, kEnd = 0x00, kString = 0x06, kLString = 0x0C, kUtf8String = 0x14 };

// Writes the lowest byte first, so 8 becomes 08 00 00 00.
void appendInt32(QByteArray &out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Gives nothing and leaves the cursor where it was when fewer than four bytes remain.
std::optional<std::uint32_t> readInt32(const QByteArray &in, qsizetype &at) {
  if (in.size() - at < 4)
    return std::nullopt;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in[at + i])) << (8 * i);
  at += 4;
  return v;
}

// An empty string passes. Any byte from 0x80 upward fails, so every UTF-8 multibyte entry is
// written with the 0x14 tag.
bool isSevenBit(const std::string &s) {
  for (unsigned char c : s)
    if (c >= 0x80)
      return false;
  return true;
}

} // namespace

QByteArray encodeStringList(const std::vector<std::string> &entries) {
  QByteArray out;
  appendInt32(out, 8);
  out.append(static_cast<char>(kList));
  for (const std::string &e : entries) {
    // A short ASCII entry takes a one-byte length, which limits it to 255 bytes. For example,
    // "abc" becomes 06 03 61 62 63, while a 300-byte ASCII entry takes 0x0C and a four-byte
    // length.
    if (isSevenBit(e) && e.size() < 256) {
      out.append(static_cast<char>(kString));
      out.append(static_cast<char>(e.size()));
    } else {
      out.append(static_cast<char>(isSevenBit(e) ? kLString : kUtf8String));
      appendInt32(out, static_cast<std::uint32_t>(e.size()));
    }
    out.append(e.data(), static_cast<qsizetype>(e.size()));
  }
  out.append(static_cast<char>(kEnd));
  return out;
}

std::optional<std::vector<std::string>> decodeStringList(const QByteArray &in) {
  qsizetype at = 0;
  // When the read fails, the empty optional never equals 8u, so a value shorter than four bytes is
  // rejected here too.
  if (readInt32(in, at) != 8u || at >= in.size() || static_cast<std::uint8_t>(in[at++]) != kList)
    return std::nullopt;
  std::vector<std::string> entries;
  while (at < in.size()) {
    const auto kind = static_cast<std::uint8_t>(in[at++]);
    if (kind == kEnd)
      return at == in.size() ? std::optional(entries) : std::nullopt;
    std::uint32_t length = 0;
    if (kind == kString) {
      if (at >= in.size())
        return std::nullopt;
      length = static_cast<std::uint8_t>(in[at++]);
    } else if (kind == kLString || kind == kUtf8String) {
      const auto n = readInt32(in, at);
      if (!n)
        return std::nullopt;
      length = *n;
    } else {
      return std::nullopt;
    }
    // Compares in 64 bits, so a declared length larger than the bytes left is rejected before
    // anything is copied.
    if (static_cast<std::uint64_t>(in.size() - at) < length)
      return std::nullopt;
    entries.emplace_back(in.constData() + at, length);
    at += length;
  }
  // Running out of bytes before an end marker means the list was cut short.
  return std::nullopt;
}

QByteArray encodeFlag(bool on) {
  QByteArray out;
  appendInt32(out, 4);
  out.append(static_cast<char>(on ? 1 : 0));
  return out;
}

std::optional<bool> decodeFlag(const QByteArray &in) {
  qsizetype at = 0;
  // Only exactly five bytes are accepted, and any nonzero fifth byte reads as on.
  if (readInt32(in, at) != 4u || in.size() != 5)
    return std::nullopt;
  return in[4] != 0;
}

QByteArray emptyCommaText() {
  QByteArray out;
  appendInt32(out, 7);
  appendInt32(out, 0);
  return out;
}

} // namespace brisvane
