// A date-time pattern parsed once, for formatting many times quickly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/LocalDateTime.h"

namespace brisvane {

struct DisplayFormat;

class DateTimePattern {
public:
  // Parses the pattern syntax of formatDateTime; the locale pieces ("/",
  // ":", am/pm texts, "c") are taken from format now.
  DateTimePattern(std::string_view pattern, const DisplayFormat &format);

  void appendTo(std::string &out, const LocalDateTime &t) const;
  std::string format(const LocalDateTime &t) const {
    std::string out;
    appendTo(out, t);
    return out;
  }

private:
  enum class Kind { Literal, Day, Month, MonthShort, MonthLong, Year2, Year4, Hour, Minute, Second, AmPm, Composite };
  struct Token {
    Kind kind;
    int width = 1;          // 1 or 2 digits
    std::string text;       // Literal; AmPm: am text, then pm text in text2
    std::string text2;
  };
  std::vector<Token> tokens_;
  bool twelveHour_ = false;
  // "c": the short date, and the long time unless the time is midnight.
  std::vector<DateTimePattern> composite_;
};

} // namespace brisvane
