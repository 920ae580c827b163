// The status text of a CSV or HTML export, which the window's status bar and
// the command line show alike.
#pragma once

#include <string>

#include "engine/Result.h"

namespace brisvane {

// " Export to <path> completed" or " Error exporting to file".
std::string exportStatusText(const std::string &path, const Result<void> &done);

} // namespace brisvane
