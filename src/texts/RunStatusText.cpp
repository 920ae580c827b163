#include "texts/RunStatusText.h"

namespace brisvane {

std::string runProgressText(const RunProgress &progress) {
  // Reading shows a running file count. Populating shows a percentage only when it is zero or
  // more, so a negative percent gives the bare text.
  switch (progress.phase) {
  case RunPhase::Started: return " Reading directories";
  case RunPhase::Reading: return " Reading directories: " + std::to_string(progress.filesRead) + " files processed";
  case RunPhase::Populating:
    return progress.percent < 0 ? " Populating grid" : " Populating grid: " + std::to_string(progress.percent) + "%";
  case RunPhase::Finished:
    return runStatusText(progress.unreadableFolders, progress.exclusionsUsed, progress.excludedLeft,
                         progress.excludedRight);
  }
  // Reached only for a phase value outside the listed enumerators, which gives the empty text.
  return {};
}

std::string unreadableFoldersText(std::size_t count) {
  return count == 0 ? std::string() : " " + std::to_string(count) + " folders could not be read";
}

std::string runStatusText(std::size_t unreadable, bool exclusionsUsed, std::size_t excludedLeft,
                          std::size_t excludedRight) {
  std::string text = unreadableFoldersText(unreadable);
  if (!exclusionsUsed)
    return text;
  // The joiner depends on whether a folders text came first: 2 unreadable folders with 3 and 0
  // excluded give " 2 folders could not be read; excluded: 3 left, 0 right", and 0 unreadable
  // gives " Excluded: 3 left, 0 right".
  text += text.empty() ? " Excluded: " : "; excluded: ";
  return text + std::to_string(excludedLeft) + " left, " + std::to_string(excludedRight) + " right";
}

} // namespace brisvane
