// The status texts of a comparison run, which the window's status bar and
// the command line's progress line show alike.
#pragma once

#include <cstddef>
#include <string>

#include "engine/RunProgress.h"

namespace brisvane {

// Status panel 0 for a step of a run: " Reading directories",
// " Reading directories: N files processed", " Populating grid",
// " Populating grid: N%", then the finished run's text (runStatusText).
std::string runProgressText(const RunProgress &progress);
// Empty, or " N folders could not be read".
std::string unreadableFoldersText(std::size_t count);
// After a run or re-read: the unreadable folders' text, and when exclusions
// were in use how many entries they left out on each side.
std::string runStatusText(std::size_t unreadable, bool exclusionsUsed, std::size_t excludedLeft,
                          std::size_t excludedRight);

} // namespace brisvane
