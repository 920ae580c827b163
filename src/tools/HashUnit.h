// Line hashing under the comparison options, and the dense line classes the
// difference engine compares: two lines get the same class exactly when
// their texts are equal after the options are applied, so a hash collision
// can never make two different lines look equal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/TextFile.h"

namespace brisvane {

struct LineOptions {
  bool IgnoreCase = false;
  bool IgnoreBlanks = false;
};

// The text a line is compared by: with IgnoreBlanks every space and TAB is
// removed, with IgnoreCase the rest is lower-cased the way the current locale
// does it (LocaleLowerCase: in a UTF-8 locale "Ä" and "ä" are equal, bytes
// that are not valid UTF-8 stay as they are).
void NormalizeLine(std::string_view line, LineOptions options, std::string &out);

// CRC-32 of the normalized line; an empty result gives 0.
std::uint32_t LineHash(std::string_view line, bool ignoreCase, bool ignoreBlanks);

// Class numbers 0, 1, 2, ... for the lines of both files, numbered in order
// of first appearance (file 1 before file 2).
struct LineClasses {
  std::vector<std::uint32_t> A;
  std::vector<std::uint32_t> B;
  std::uint32_t Count = 0; // number of distinct classes
};

LineClasses ClassifyLines(const TextLines &a, const TextLines &b, LineOptions options);

} // namespace brisvane
