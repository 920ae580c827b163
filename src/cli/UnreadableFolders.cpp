/*
 * Reports an incomplete comparison on standard error: a count line after the program name, then
 * each unreadable folder's path on a line of its own.
 */
#include "cli/UnreadableFolders.h"

#include <cstdio>

#include "texts/RunStatusText.h"

namespace brisvane {

void writeUnreadableFolders(const std::vector<UnreadableFolder> &unreadable) {
  if (unreadable.empty())
    return;
  std::fprintf(stderr, "brisvane-cli:%s:\n", unreadableFoldersText(unreadable.size()).c_str());
  for (const UnreadableFolder &folder : unreadable)
    std::fprintf(stderr, "%s\n", folder.path.c_str());
}

} // namespace brisvane
