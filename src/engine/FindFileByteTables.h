// Byte maps of the content search, fixed at compile time: the lower-case map
// (A-Z only, as the single-byte C/UTF-8 lower-casing does), the identity map,
// and the word delimiters (bytes that are not ASCII letters or digits; bytes
// of 0x80 and above belong to UTF-8 sequences and count as word characters).
#pragma once

#include <array>
#include <cstddef>

namespace brisvane {

using ByteMap = std::array<unsigned char, 256>;

namespace detail {
constexpr ByteMap makeByteMap(bool lowerCase) {
  ByteMap map{};
  for (int i = 0; i < 256; ++i)
    map[static_cast<std::size_t>(i)] = static_cast<unsigned char>(lowerCase && i >= 'A' && i <= 'Z' ? i + 32 : i);
  return map;
}
constexpr std::array<bool, 256> makeWordDelimiters() {
  std::array<bool, 256> set{};
  for (int i = 0; i < 256; ++i) {
    const bool alnum = (i >= '0' && i <= '9') || (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z');
    set[static_cast<std::size_t>(i)] = !alnum && i < 0x80;
  }
  return set;
}
} // namespace detail

inline constexpr ByteMap LowerCaseTable = detail::makeByteMap(true);
inline constexpr ByteMap IdentityTable = detail::makeByteMap(false);
inline constexpr std::array<bool, 256> WordDelimiters = detail::makeWordDelimiters();

} // namespace brisvane
