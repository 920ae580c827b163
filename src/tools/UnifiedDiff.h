// The differences of two texts in the unified format of `diff -u`, which
// `patch` applies to the first text to give the second.
#pragma once

#include <string>
#include <utility>

#include "engine/Result.h"
#include "tools/TextFile.h"

namespace brisvane {

// Compares `a` and `b` exactly (a line differs from one with another
// terminator, whatever the window's options) and writes the hunks. Hunks carry `context` unchanged lines around each change
// and join when their context would meet; every line is written with its own
// terminator, a last line without one is followed by "\ No newline at end
// of file". Identical texts give an empty text.
// Fails as the difference engine does (a lack of memory).
Result<std::string> UnifiedDiffText(const std::string &label1, const std::string &label2, const TextLines &a,
                                    const TextLines &b, std::size_t context = 3);

// Labels for two files that `patch -p0` finds from the folder the two have
// in common: their paths relative to it ("left/src/a.c", "right/src/a.c").
std::pair<std::string, std::string> PatchLabels(const std::string &path1, const std::string &path2);

} // namespace brisvane
