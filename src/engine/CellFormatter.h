// Produces the texts and colours of grid cells for one display format. It
// parses the date patterns once, so views and exports that produce many
// cells keep one formatter instead of passing a DisplayFormat every time.
#pragma once

#include <string>

#include "engine/DateTimePattern.h"
#include "engine/DisplayFormat.h"

namespace brisvane {

class ComparisonGrid;
struct GridRow;
enum class CellColour;

class CellFormatter {
public:
  explicit CellFormatter(DisplayFormat format);

  const DisplayFormat &format() const { return format_; }
  std::string text(const ComparisonGrid &grid, const GridRow &row, int column) const;
  CellColour colour(const ComparisonGrid &grid, const GridRow &row, int column) const;
  DateTimeTexts dateTimeTexts(std::int64_t timeKey) const;
  // The same texts into the caller's strings, reusing their capacity.
  void dateTimeTexts(std::int64_t timeKey, std::string &date, std::string &time) const;
  // The "c" form: short date, and the long time unless it is midnight.
  std::string timeText(std::int64_t timeKey) const { return timeText_.format(LocalDateTime::fromKey(timeKey)); }

private:
  DisplayFormat format_;
  DateTimePattern gridPattern_; // DatePattern followed by TimePattern
  DateTimePattern timeText_;    // "c"
};

} // namespace brisvane
