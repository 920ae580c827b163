// Lower-casing of text the way the current locale (LC_CTYPE) does it: in a
// UTF-8 locale every letter with a lower-case form ("École ÄPFEL" becomes
// "école äpfel"), in an 8-bit locale the letters of its code page. Bytes
// that are not valid UTF-8 in a UTF-8 locale are kept as they are.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace brisvane {

class LocaleLowerCase {
public:
  // Takes the rules of the locale current at construction.
  LocaleLowerCase();

  // Appends the lower-case form of `text` to `out`.
  void Append(std::string_view text, std::string &out) const;

private:
  bool utf8_ = false;
  // Single bytes: the whole code page in an 8-bit locale; in a UTF-8 locale
  // the ASCII range, with 0 where the lower-case letter lies beyond it.
  std::array<unsigned char, 256> bytes_{};
};

} // namespace brisvane
