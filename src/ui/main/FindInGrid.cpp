/*
 * Scans the grid row by row and, within a row, each side that has a file, returning the first row
 * whose name starts with the typed text under folded comparison.
 */
#include "ui/main/FindInGrid.h"

#include "engine/TextRules.h"

namespace brisvane {

namespace {
bool startsWithFolded(std::string_view name, std::string_view prefix) {
  // The length test comes first, so substr never reaches past the end of the name.
  return name.size() >= prefix.size() && equalFolded(name.substr(0, prefix.size()), prefix);
}
} // namespace

int rowStartingWith(const ComparisonGrid &grid, std::string_view typed, bool nameOnly) {
  // Only this blank test trims; the match below uses the text as typed, so a trailing space must
  // match too.
  if (trimBlanks(typed).empty())
    return -1;
  for (std::size_t r = 0; r < grid.rowCount(); ++r) {
    for (Side side : kBothSides) {
      const FileRecord *f = grid.file(r, side);
      if (!f)
        continue;
      const std::string_view name = nameOnly ? f->baseName() : f->fileName();
      if (startsWithFolded(name, typed))
        return static_cast<int>(r);
    }
  }
  return -1;
}

} // namespace brisvane
