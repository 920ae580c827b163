// The differences of two texts in the unified format of `diff -u`, which
// `patch` applies to the first text to give the second.
#pragma once

#include <string>
#include <utility>

#include "engine/Result.h"
#include "tools/TextFile.h"

namespace brisvane {

// Compares the files `a` and `b` would be written as exactly, in lines as
// patch reads them (ending at LF; a CR of a CRLF or a lone CR is a byte of
// its line, so files with any line endings come back byte for byte), and
// writes the hunks. Hunks carry `context` unchanged lines around each
// change and join when their context would meet; a last line without a
// line feed is followed by "\ No newline at end of file". The labels are
// quoted as diff quotes them where patch would misread them (blanks,
// quotes, backslashes, control characters). Identical texts give an empty
// text.
// Fails as the difference engine does (a lack of memory).
Result<std::string> UnifiedDiffText(const std::string &label1, const std::string &label2, const TextLines &a,
                                    const TextLines &b, std::size_t context = 3);

// Labels for two files that `patch -p0` finds from the folder the two have
// in common: their paths relative to it ("left/src/a.c", "right/src/a.c").
std::pair<std::string, std::string> PatchLabels(const std::string &path1, const std::string &path2);

} // namespace brisvane
