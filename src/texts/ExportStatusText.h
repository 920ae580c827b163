// The status texts of the reports, which the window's status bar and the
// command line show alike, and the command line's failure line.
#pragma once

#include <string>

#include "engine/Result.h"

namespace brisvane {

// " Export to <path> completed" or " Error exporting to file".
std::string exportStatusText(const std::string &path, const Result<void> &done);

// The command line's failure line, which says why: " Error <doing> to
// <path>: <reason>", naming the file behind a link too. doing: "exporting",
// "printing".
std::string reportFailureText(const std::string &doing, const std::string &path, const Error &error);

} // namespace brisvane
