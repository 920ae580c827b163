// Which characters of two paired lines differ: what a modified block shows
// in a stronger shade.
//
// The lines are compared word by word first (runs of letters, digits, '_'
// and non-ASCII characters; each other character alone; runs of blanks),
// then each pair of differing runs gives back the characters it has in
// common at its start and end. Words keep a change readable ("count" became
// "total" marks two words, not the scattered letters a character diff would
// leave), and the trimming still narrows a renamed "line1" to its "1".
// Lines that share less than a third of their characters are unrelated and
// get no marks: the row's colour already says that all of it changed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/HashUnit.h"

namespace brisvane {

// Bytes [Begin, End) of a line.
struct ByteRange {
  std::uint32_t Begin = 0, End = 0;

  bool operator==(const ByteRange &) const = default;
};

struct InlineChanges {
  std::vector<ByteRange> Left, Right; // ascending, not overlapping
};

// Under options.IgnoreBlanks no blank is part of a range (lines that differ
// only in blanks have none); under options.IgnoreCase letters that differ
// only in case are not.
InlineChanges DiffInsideLine(std::string_view left, std::string_view right, LineOptions options);

} // namespace brisvane
