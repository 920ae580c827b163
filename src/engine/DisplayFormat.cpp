/*
 * Builds the locale-dependent DisplayFormat from the C library and turns numbers into the grid's
 * size and thousands texts. fromCLocale converts the locale's strftime date and time forms into
 * the program's pattern syntax, takes the separators from the raw forms and fills the am/pm,
 * thousands and decimal texts. appendSizeText handles sizes from 0 to below 2^53 with integer
 * arithmetic alone and formatSize handles the rest with printf; each hands the other range to the
 * other, so both give the same text for a size.
 */
#include "engine/DisplayFormat.h"

#include <langinfo.h>

#include <clocale>
#include <cmath>
#include <cstdio>

#include "engine/DateTimePattern.h"
#include "engine/TextRules.h"

namespace brisvane {

namespace {

// Converts a strftime pattern (nl_langinfo) to the pattern syntax above.
std::string fromStrftime(std::string_view s, bool time) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A '%' that ends the string is copied as it is, and text outside directives passes through
    // unchanged.
    if (s[i] != '%' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    // The E, O and - modifiers are skipped and the letter after them converted; a modifier at the
    // very end stops the conversion.
    if (c == 'E' || c == 'O' || c == '-') {
      if (i + 1 == s.size())
        break;
      c = s[++i];
    }
    switch (c) {
    case 'd': out += "dd"; break;
    case 'e': out += "d"; break;
    case 'm': out += "mm"; break;
    case 'b': case 'h': out += "mmm"; break;
    case 'B': out += "mmmm"; break;
    case 'y': out += "yy"; break;
    case 'Y': out += "yyyy"; break;
    case 'H': out += "hh"; break;
    case 'I': out += "hh"; break;
    case 'l': out += "h"; break;
    case 'M': out += "nn"; break;
    case 'S': out += "ss"; break;
    case 'p': out += "AMPM"; break;
    case 'T': out += "hh:nn:ss"; break;
    case 'R': out += "hh:nn"; break;
    case 'D': out += "mm/dd/yy"; break;
    case 'F': out += "yyyy-mm-dd"; break;
    case 'r': out += "hh:nn:ss AMPM"; break;
    case '%': out += '%'; break;
    // Directives with no counterpart here, such as weekday names or the time zone, are dropped.
    default: break;
    }
  }
  (void)time;
  return out;
}

// First separator-like character of a date or time format.
std::string firstSeparator(std::string_view format, std::string fallback) {
  // Example: "%d.%m.%Y" gives "."; a form made only of directives, letters, digits and spaces
  // gives fallback.
  for (char c : format)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '%' && c != ' ')
      return std::string(1, c);
  return fallback;
}

} // namespace

std::string DisplayFormat::datePatternFor(std::string_view shortDateFormat) {
  if (shortDateFormat.empty())
    return {};
  // Looks at the converted pattern: the C locale's "%m/%d/%y" becomes "mm/dd/yy", starts with m
  // and picks "mm/dd/yy".
  switch (foldUpper(static_cast<unsigned char>(shortDateFormat.front()))) {
  case 'M': return "mm/dd/yy";
  case 'D': return "dd/mm/yy";
  case 'Y': return "yy/mm/dd";
  default: return {};
  }
}

DisplayFormat DisplayFormat::fromCLocale() {
  DisplayFormat f;
  const std::string date = nl_langinfo(D_FMT);
  const std::string time = nl_langinfo(T_FMT);
  f.shortDateFormat = fromStrftime(date, false);
  f.longTimeFormat = fromStrftime(time, true);
  f.datePattern = datePatternFor(f.shortDateFormat);
  f.dateSeparator = firstSeparator(date, "/");
  f.timeSeparator = firstSeparator(time, ":");
  // Empty locale am/pm texts leave the defaults "AM" and "PM" in place.
  if (const std::string am = nl_langinfo(AM_STR); !am.empty())
    f.amText = am;
  if (const std::string pm = nl_langinfo(PM_STR); !pm.empty())
    f.pmText = pm;
  if (const lconv *lc = std::localeconv()) {
    f.thousandsSeparator = lc->thousands_sep ? lc->thousands_sep : "";
    if (lc->decimal_point && *lc->decimal_point)
      f.decimalSeparator = lc->decimal_point;
  }
  // The C locale has no thousands separator; the grid still groups digits.
  if (f.thousandsSeparator.empty())
    f.thousandsSeparator = ",";
  return f;
}

std::string formatDateTime(std::string_view pattern, const LocalDateTime &t, const DisplayFormat &f) {
  return DateTimePattern(pattern, f).format(t);
}

std::string formatThousands(double value, const DisplayFormat &f) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
  // The digits come from the magnitude and the sign is added only for values at or below -0.5, so
  // -0.3 prints as "0".
  const bool negative = value <= -0.5;
  std::string s(digits);
  std::string out;
  if (negative)
    out += '-';
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    out += s[i];
    // left counts the digits after this one; a separator follows each nonzero multiple of three,
    // so 1234567 gives "1,234,567".
    const std::size_t left = n - i - 1;
    if (left > 0 && left % 3 == 0)
      out += f.thousandsSeparator;
  }
  return out;
}

namespace {

// Up to this size a double holds every whole number, so "%.0f" of the size
// is its decimal digits and size / 1024 is exact.
constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;

// Decimal digits of v into the end of buf; returns where they begin.
char *digitsBefore(char *end, std::uint64_t v) {
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  return end;
}

} // namespace

void appendSizeText(std::string &out, std::int64_t size, const DisplayFormat &f) {
  // Negative sizes and sizes of 2^53 or more go to formatSize, which calls back here only for the
  // range below, so the two never loop.
  if (size < 0 || size >= kExactInDouble) {
    out += formatSize(size, f);
    return;
  }
  char buf[32];
  char *const end = buf + sizeof buf;
  if (f.sizeInKB) {
    // "%.1f" of size / 1024: tenths rounded to nearest, ties to even, as
    // printf rounds the exact value.
    const auto scaled = static_cast<std::uint64_t>(size) * 10;
    // size is below 2^53, so size * 10 fits in 64 bits. Example: 1536 gives 15 tenths, rest 0,
    // "1.5 KB"; 768 gives 7 tenths with rest 512, a tie on an odd count, so 8 and "0.8 KB"; 256
    // gives 2 tenths with rest 512 and stays "0.2 KB".
    std::uint64_t tenths = scaled / 1024;
    const std::uint64_t rest = scaled % 1024;
    if (rest > 512 || (rest == 512 && (tenths & 1)))
      ++tenths;
    const char *whole = digitsBefore(end, tenths / 10);
    out.append(whole, static_cast<std::size_t>(end - whole));
    out += f.decimalSeparator;
    out += static_cast<char>('0' + tenths % 10);
    out += " KB";
    return;
  }
  const char *digits = digitsBefore(end, static_cast<std::uint64_t>(size));
  const auto n = static_cast<std::size_t>(end - digits);
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[i];
    const std::size_t left = n - i - 1;
    if (left > 0 && left % 3 == 0)
      out += f.thousandsSeparator;
  }
}

std::string formatSize(std::int64_t size, const DisplayFormat &f) {
  if (size >= 0 && size < kExactInDouble) {
    std::string text;
    appendSizeText(text, size, f);
    return text;
  }
  // For negative sizes and sizes of 2^53 or more, printf works on the double and the first '.' in
  // its text becomes the decimal separator.
  if (f.sizeInKB) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(size) / 1024.0);
    std::string s(buf);
    if (const auto dot = s.find('.'); dot != std::string::npos)
      s.replace(dot, 1, f.decimalSeparator);
    return s + " KB";
  }
  return formatThousands(static_cast<double>(size), f);
}

std::string timeKeyText(std::int64_t key) {
  const LocalDateTime t = LocalDateTime::fromKey(key);
  char buf[32];
  // Each field is zero-padded to its width, so a four-digit year gives exactly 14 digits.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

} // namespace brisvane
