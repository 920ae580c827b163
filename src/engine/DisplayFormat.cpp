#include "engine/DisplayFormat.h"

#include <langinfo.h>

#include <clocale>
#include <cmath>
#include <cstdio>

#include "engine/TextRules.h"

namespace brisvane {

namespace {

const char *const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

void appendNumber(std::string &out, int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  out += buf;
}

bool startsWithFolded(std::string_view text, std::size_t at, std::string_view what) {
  return text.size() - at >= what.size() && equalFolded(text.substr(at, what.size()), what);
}

// Converts a strftime pattern (nl_langinfo) to the pattern syntax above.
std::string fromStrftime(std::string_view s, bool time) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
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
    default: break;
    }
  }
  (void)time;
  return out;
}

// First separator-like character of a date or time format.
std::string firstSeparator(std::string_view format, std::string fallback) {
  for (char c : format)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '%' && c != ' ')
      return std::string(1, c);
  return fallback;
}

} // namespace

std::string DisplayFormat::datePatternFor(std::string_view shortDateFormat) {
  if (shortDateFormat.empty())
    return {};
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

std::string formatDateTime(std::string_view p, const LocalDateTime &t, const DisplayFormat &f) {
  // A 12-hour clock is used when the pattern holds an am/pm marker.
  const bool twelveHour = [&] {
    for (std::size_t i = 0; i < p.size(); ++i)
      if (startsWithFolded(p, i, "am/pm") || startsWithFolded(p, i, "a/p") || startsWithFolded(p, i, "ampm"))
        return true;
    return false;
  }();
  std::string out;
  bool lastWasHour = false;
  std::size_t i = 0;
  while (i < p.size()) {
    const unsigned char c = foldLower(static_cast<unsigned char>(p[i]));
    auto run = [&](unsigned char what) {
      std::size_t n = 0;
      while (i + n < p.size() && foldLower(static_cast<unsigned char>(p[i + n])) == what)
        ++n;
      return n;
    };
    bool hourToken = false;
    if (c == '"' || c == '\'') {
      const std::size_t end = p.find(static_cast<char>(c), i + 1);
      const std::size_t stop = end == std::string_view::npos ? p.size() : end;
      out.append(p.substr(i + 1, stop - i - 1));
      i = stop == p.size() ? stop : stop + 1;
    } else if (startsWithFolded(p, i, "am/pm")) {
      const bool upper = p[i] == 'A';
      out += t.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
      i += 5;
    } else if (startsWithFolded(p, i, "a/p")) {
      const bool upper = p[i] == 'A';
      out += t.hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
      i += 3;
    } else if (startsWithFolded(p, i, "ampm")) {
      out += t.hour < 12 ? f.amText : f.pmText;
      i += 4;
    } else if (c == 'c') {
      out += formatDateTime(f.shortDateFormat, t, f);
      if (!t.isMidnight()) {
        out += ' ';
        out += formatDateTime(f.longTimeFormat, t, f);
      }
      ++i;
    } else if (c == 'd') {
      const std::size_t n = run('d');
      if (n >= 2)
        appendNumber(out, t.day, 2);
      else
        appendNumber(out, t.day, 1);
      i += std::min<std::size_t>(n, 2);
    } else if (c == 'm') {
      const std::size_t n = run('m');
      if (lastWasHour && n <= 2) {
        appendNumber(out, t.minute, n == 2 ? 2 : 1);
        i += n;
      } else if (n >= 4) {
        out += t.month >= 1 && t.month <= 12 ? kLongMonths[t.month - 1] : "";
        i += 4;
      } else if (n == 3) {
        out += t.month >= 1 && t.month <= 12 ? kShortMonths[t.month - 1] : "";
        i += 3;
      } else {
        appendNumber(out, t.month, n == 2 ? 2 : 1);
        i += n;
      }
    } else if (c == 'y') {
      const std::size_t n = run('y');
      if (n >= 3)
        appendNumber(out, t.year, 4);
      else
        appendNumber(out, ((t.year % 100) + 100) % 100, 2);
      i += n >= 3 ? std::min<std::size_t>(n, 4) : n;
    } else if (c == 'h') {
      const std::size_t n = std::min<std::size_t>(run('h'), 2);
      int hour = t.hour;
      if (twelveHour) {
        hour %= 12;
        if (hour == 0)
          hour = 12;
      }
      appendNumber(out, hour, n == 2 ? 2 : 1);
      i += n;
      hourToken = true;
    } else if (c == 'n') {
      const std::size_t n = std::min<std::size_t>(run('n'), 2);
      appendNumber(out, t.minute, n == 2 ? 2 : 1);
      i += n;
    } else if (c == 's') {
      const std::size_t n = std::min<std::size_t>(run('s'), 2);
      appendNumber(out, t.second, n == 2 ? 2 : 1);
      i += n;
    } else if (c == '/') {
      out += f.dateSeparator;
      ++i;
    } else if (c == ':') {
      out += f.timeSeparator;
      ++i;
      hourToken = lastWasHour; // "h:mm" keeps "mm" as minutes
    } else {
      out += static_cast<char>(p[i]);
      ++i;
    }
    lastWasHour = hourToken;
  }
  return out;
}

std::string formatThousands(double value, const DisplayFormat &f) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
  const bool negative = value <= -0.5;
  std::string s(digits);
  std::string out;
  if (negative)
    out += '-';
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    out += s[i];
    const std::size_t left = n - i - 1;
    if (left > 0 && left % 3 == 0)
      out += f.thousandsSeparator;
  }
  return out;
}

std::string formatSize(std::int64_t size, const DisplayFormat &f) {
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

DateTimeTexts gridDateTimeTexts(const LocalDateTime &t, const DisplayFormat &f) {
  std::string pattern = f.datePattern + f.timePattern;
  const std::string text = formatDateTime(pattern, t, f);
  DateTimeTexts result;
  result.date = text.substr(0, std::min<std::size_t>(8, text.size()));
  if (text.size() > 8)
    result.time = text.substr(8, 13);
  return result;
}

std::string timeKeyText(std::int64_t key) {
  const LocalDateTime t = LocalDateTime::fromKey(key);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

} // namespace brisvane
