// What every report of a comparison starts from: the grid as the window
// shows it, how its cells are written, the texts of the window's masks,
// display-filter and sort boxes, both roots, and the moment
// the report is made. The export and print inputs add what is theirs, each
// member with an initializer, so that `Input{source}` starts from a source
// and leaves the rest at its defaults.
#pragma once

#include <string>

#include "engine/ComparisonGrid.h"
#include "engine/DisplayFormat.h"
#include "engine/LocalDateTime.h"
#include "engine/TextRules.h"
#include "reports/ReportProgress.h"

namespace brisvane {

struct ReportSource {
  const ComparisonGrid *grid = nullptr;
  DisplayFormat format;
  std::string filespecText; // the "File Specifications" (masks) box
  std::string excludeText;  // exclusionHeading() of the "Exclude" box; empty: none
  std::string filterText;   // the display-filter box
  std::string sortText;     // the sort box
  std::string leftRoot, rightRoot;
  LocalDateTime now;
  ReportProgress *progress = nullptr; // optional: counts the rows, and can stop the report
};

// What a report's heading names as the exclusions: the rules as typed,
// "+ .gitignore" when those files exclude too; empty when nothing does.
inline std::string exclusionHeading(std::string_view rules, bool gitignore) {
  std::string text(trimControl(rules));
  if (gitignore)
    text += text.empty() ? "+ .gitignore" : " + .gitignore";
  return text;
}

} // namespace brisvane
