/*
 * Parses a date-time pattern into a list of tokens once, then formats any number of LocalDateTime
 * values by walking that list. The constructor reads the pattern left to right, takes each run of
 * one letter as a field and merges neighbouring plain text into one literal token. It copies the
 * locale separators, the am/pm texts and, for "c", two nested patterns out of the DisplayFormat at
 * that moment, so a later change to the format does not reach a parsed pattern. appendTo only
 * reads the tokens.
 */
#include "engine/DateTimePattern.h"

#include "engine/DisplayFormat.h"
#include "engine/TextRules.h"

namespace brisvane {

namespace {

const char *const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

bool startsWithFolded(std::string_view text, std::size_t at, std::string_view what) {
  return text.size() - at >= what.size() && equalFolded(text.substr(at, what.size()), what);
}

// Appends value in decimal, padded with leading zeros to width; a negative value gets its '-'
// before the zeros, so -5 at width 4 gives "-0005".
void appendDigits(std::string &out, int value, int width) {
  // Both digits of the pair are written for 10..99 or at width 2, otherwise only the units digit,
  // so 7 gives "7" at width 1 and "07" at width 2.
  if (value >= 0 && value < 100 && width <= 2) { // days, months, hours, minutes, seconds
    const char pair[2] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    const bool both = value >= 10 || width == 2;
    out.append(pair + (both ? 0 : 1), both ? 2 : 1);
    return;
  }
  if (value < 0) {
    out += '-';
    value = -value;
  }
  // Digits go into buf lowest first and are copied out in reverse; 987 at width 4 gets one padding
  // zero and gives "0987".
  char buf[12];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = n; i < width; ++i)
    out += '0';
  while (n > 0)
    out += buf[--n];
}

} // namespace

DateTimePattern::DateTimePattern(std::string_view p, const DisplayFormat &f) {
  // This first pass finds an am/pm marker anywhere, so every hour token switches to the 12-hour
  // clock, even one written before the marker.
  for (std::size_t i = 0; i < p.size(); ++i)
    if (startsWithFolded(p, i, "am/pm") || startsWithFolded(p, i, "a/p") || startsWithFolded(p, i, "ampm"))
      twelveHour_ = true;
  // Joins text to a literal token just before it, so a run of plain characters stays one token.
  auto literal = [&](std::string_view text) {
    if (!tokens_.empty() && tokens_.back().kind == Kind::Literal)
      tokens_.back().text += text;
    else
      tokens_.push_back(Token{Kind::Literal, 1, std::string(text), {}});
  };
  bool lastWasHour = false;
  std::size_t i = 0;
  while (i < p.size()) {
    // Letters are folded to lower case, so "D", "MM" or "YYYY" mean the same as their lower forms.
    const unsigned char c = foldLower(static_cast<unsigned char>(p[i]));
    auto run = [&](unsigned char what) {
      std::size_t n = 0;
      while (i + n < p.size() && foldLower(static_cast<unsigned char>(p[i + n])) == what)
        ++n;
      return n;
    };
    bool hourToken = false;
    // Quoted text is copied without its quotes; a quote with no closing partner takes the rest of
    // the pattern as text.
    if (c == '"' || c == '\'') {
      const std::size_t end = p.find(static_cast<char>(c), i + 1);
      const std::size_t stop = end == std::string_view::npos ? p.size() : end;
      literal(p.substr(i + 1, stop - i - 1));
      i = stop == p.size() ? stop : stop + 1;
    } else if (startsWithFolded(p, i, "am/pm")) {
      // The case of the first letter picks "AM"/"PM" or "am"/"pm"; "ampm" uses the locale's texts
      // instead.
      const bool upper = p[i] == 'A';
      tokens_.push_back(Token{Kind::AmPm, 1, upper ? "AM" : "am", upper ? "PM" : "pm"});
      i += 5;
    } else if (startsWithFolded(p, i, "a/p")) {
      const bool upper = p[i] == 'A';
      tokens_.push_back(Token{Kind::AmPm, 1, upper ? "A" : "a", upper ? "P" : "p"});
      i += 3;
    } else if (startsWithFolded(p, i, "ampm")) {
      tokens_.push_back(Token{Kind::AmPm, 1, f.amText, f.pmText});
      i += 4;
    } else if (c == 'c') {
      // The two nested patterns are built on the first "c" and reused by any later one.
      if (composite_.empty()) {
        composite_.emplace_back(f.shortDateFormat, f);
        composite_.emplace_back(f.longTimeFormat, f);
      }
      tokens_.push_back(Token{Kind::Composite, 1, {}, {}});
      ++i;
    } else if (c == 'd') {
      // Two or more d give a two-digit day but only two letters are used, so "ddd" reads as "dd"
      // then "d".
      const std::size_t n = run('d');
      tokens_.push_back(Token{Kind::Day, n >= 2 ? 2 : 1, {}, {}});
      i += std::min<std::size_t>(n, 2);
    } else if (c == 'm') {
      const std::size_t n = run('m');
      // Right after an hour token (directly or across ':') one or two m are minutes; otherwise the
      // run picks a numeric month, a short name (three) or a long name (four or more, using four
      // letters).
      if (lastWasHour && n <= 2) {
        tokens_.push_back(Token{Kind::Minute, n == 2 ? 2 : 1, {}, {}});
        i += n;
      } else if (n >= 4) {
        tokens_.push_back(Token{Kind::MonthLong, 1, {}, {}});
        i += 4;
      } else if (n == 3) {
        tokens_.push_back(Token{Kind::MonthShort, 1, {}, {}});
        i += 3;
      } else {
        tokens_.push_back(Token{Kind::Month, n == 2 ? 2 : 1, {}, {}});
        i += n;
      }
    } else if (c == 'y') {
      const std::size_t n = run('y');
      // One or two y give a two-digit year; three or more give a four-digit year and use up to
      // four letters, so "yyy" prints like "yyyy".
      tokens_.push_back(Token{n >= 3 ? Kind::Year4 : Kind::Year2, n >= 3 ? 4 : 2, {}, {}});
      i += n >= 3 ? std::min<std::size_t>(n, 4) : n;
    } else if (c == 'h') {
      const std::size_t n = std::min<std::size_t>(run('h'), 2);
      tokens_.push_back(Token{Kind::Hour, n == 2 ? 2 : 1, {}, {}});
      i += n;
      hourToken = true;
    } else if (c == 'n') {
      const std::size_t n = std::min<std::size_t>(run('n'), 2);
      tokens_.push_back(Token{Kind::Minute, n == 2 ? 2 : 1, {}, {}});
      i += n;
    } else if (c == 's') {
      const std::size_t n = std::min<std::size_t>(run('s'), 2);
      tokens_.push_back(Token{Kind::Second, n == 2 ? 2 : 1, {}, {}});
      i += n;
    } else if (c == '/') {
      literal(f.dateSeparator);
      ++i;
    } else if (c == ':') {
      literal(f.timeSeparator);
      ++i;
      hourToken = lastWasHour; // "h:mm" keeps "mm" as minutes
    } else {
      literal(p.substr(i, 1));
      ++i;
    }
    // Only the token just read carries the hour mark on, so in "h mm" the space clears it and "mm"
    // is a month.
    lastWasHour = hourToken;
  }
}

void DateTimePattern::appendTo(std::string &out, const LocalDateTime &t) const {
  for (const Token &k : tokens_) {
    switch (k.kind) {
    case Kind::Literal: out += k.text; break;
    case Kind::Day: appendDigits(out, t.day, k.width); break;
    case Kind::Month: appendDigits(out, t.month, k.width); break;
    case Kind::MonthShort: out += t.month >= 1 && t.month <= 12 ? kShortMonths[t.month - 1] : ""; break;
    case Kind::MonthLong: out += t.month >= 1 && t.month <= 12 ? kLongMonths[t.month - 1] : ""; break;
    // Brings year modulo 100 into 0..99 even for negative years: -1 prints as 99, 2024 as 24.
    case Kind::Year2: appendDigits(out, ((t.year % 100) + 100) % 100, 2); break;
    case Kind::Year4: appendDigits(out, t.year, 4); break;
    case Kind::Hour: {
      int hour = t.hour;
      // On the 12-hour clock 0 becomes 12 and 13 becomes 1; 12 stays 12.
      if (twelveHour_) {
        hour %= 12;
        if (hour == 0)
          hour = 12;
      }
      appendDigits(out, hour, k.width);
      break;
    }
    case Kind::Minute: appendDigits(out, t.minute, k.width); break;
    case Kind::Second: appendDigits(out, t.second, k.width); break;
    // Hours 0..11 take the am text, 12..23 the pm text.
    case Kind::AmPm: out += t.hour < 12 ? k.text : k.text2; break;
    case Kind::Composite:
      composite_[0].appendTo(out, t);
      if (!t.isMidnight()) {
        out += ' ';
        composite_[1].appendTo(out, t);
      }
      break;
    }
  }
}

} // namespace brisvane
