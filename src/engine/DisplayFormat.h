// How the comparison's typed values become the texts of the grid: the date
// and time patterns, the locale's separators and the size forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/LocalDateTime.h"

namespace brisvane {

struct DisplayFormat {
  // "mm/dd/yy", "dd/mm/yy", "yy/mm/dd" or empty (see datePatternFor).
  std::string datePattern = "mm/dd/yy";
  std::string timePattern = "h:mm:ssam/pm";
  // Locale pieces: "/" and ":" in patterns print as these separators.
  std::string dateSeparator = "/";
  std::string timeSeparator = ":";
  std::string thousandsSeparator = ",";
  std::string decimalSeparator = ".";
  // The locale's short date and long time forms in pattern syntax (for "c").
  std::string shortDateFormat = "m/d/yyyy";
  std::string longTimeFormat = "h:nn:ss AMPM";
  std::string amText = "AM";
  std::string pmText = "PM";
  bool sizeInKB = false;

  // The pattern chosen from the first letter of a short date format:
  // M -> "mm/dd/yy", D -> "dd/mm/yy", Y -> "yy/mm/dd", anything else -> "".
  static std::string datePatternFor(std::string_view shortDateFormat);
  // Built from the C library's current locale (LC_TIME, LC_NUMERIC).
  static DisplayFormat fromCLocale();
};

// Formats t by a date-time pattern: d dd m mm mmm mmmm yy yyyy h hh n nn s ss,
// am/pm a/p ampm, c, / and : (the locale separators), "quoted" and 'quoted'
// text. "m" right after an hour is minutes. Other characters print as they are.
std::string formatDateTime(std::string_view pattern, const LocalDateTime &t, const DisplayFormat &f);

// The size column: "%.1f KB" of size/1024 with sizeInKB, else "%.0n".
std::string formatSize(std::int64_t size, const DisplayFormat &f);
// The same text appended to out, without printf for sizes below 2^53.
void appendSizeText(std::string &out, std::int64_t size, const DisplayFormat &f);
// "%.0n": rounded to a whole number with thousands separators.
std::string formatThousands(double value, const DisplayFormat &f);

// The grid's date text (first 8 characters of DatePattern+TimePattern) and
// time text (up to 13 characters from the 9th on); see CellFormatter.
struct DateTimeTexts {
  std::string date;
  std::string time;
};

// "yyyymmddhhmmss"
std::string timeKeyText(std::int64_t key);

} // namespace brisvane
