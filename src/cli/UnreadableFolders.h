// Naming on standard error the folders a comparison could not read, so an
// incomplete comparison never passes for a complete one.
#pragma once

#include <vector>

#include "engine/Comparison.h"

namespace brisvane {

// Exit status of a run whose comparison missed folders.
constexpr int kUnreadableFoldersExit = 4;

// Writes the count line and one folder a line; nothing when there are none.
void writeUnreadableFolders(const std::vector<UnreadableFolder> &unreadable);

} // namespace brisvane
