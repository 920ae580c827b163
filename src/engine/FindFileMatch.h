// The tests that TFindFile::AcceptFile applies beyond attributes and size:
// date ranges and contained phrases, with the wildcard
// helpers they use.
#pragma once

#include <string>
#include <string_view>

#include "engine/FindFileCriteria.h"

namespace brisvane {

// Wildcard match with A-Z folded: "*" any run (also none), "?" one character;
// "?" left over after the text has ended match nothing.
bool MatchWildcard(std::string_view text, std::string_view pattern);

// Matches base name and extension (from the last dot) separately. A mask
// without extension ignores the name's extension; a name without extension
// takes "." as its extension.
bool MatchFileName(std::string_view name, std::string_view mask);

// Date-times as day numbers with the time of day as fraction; 0 = unset.
// A bound with date part 0 compares times of day only, one with time part 0
// compares dates only. Both bounds are inclusive.
bool InDateRange(double time, double before, double after);

// Whether the regular file at `path` contains the content criteria's phrase.
// Anything that cannot be opened or read, and anything that is not a regular
// file (a FIFO would block), does not contain it.
bool FileContainsPhrase(const std::string &path, const TContentCriteria &content);

} // namespace brisvane
