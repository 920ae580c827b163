/*
 * Turns a QLocale into the engine's DisplayFormat. Qt date and time formats are rewritten token by
 * token into the engine's pattern syntax. The separators are the first punctuation outside quotes,
 * and the remaining fields come straight from the locale.
 */
#include "ui/LocaleFormat.h"

namespace brisvane {

namespace {

// Counts the equal characters starting at `at`; "yyyy" at 0 gives 4.
qsizetype runLength(const QString &s, qsizetype at) {
  qsizetype n = 1;
  while (at + n < s.size() && s[at + n] == s[at])
    ++n;
  return n;
}

// Returns the first character outside quoted text that is neither a letter, a digit nor a space;
// "dd.MM.yyyy" gives ".".
QString firstSeparator(const QString &format, const QString &fallback) {
  bool quoted = false;
  for (QChar c : format) {
    if (c == u'\'')
      quoted = !quoted;
    else if (!quoted && !c.isLetterOrNumber() && !c.isSpace())
      return QString(c);
  }
  return fallback;
}

} // namespace

std::string patternFromQtFormat(const QString &f) {
  QString out;
  qsizetype i = 0;
  // Example: "d/M/yy h:mm AP" becomes "d/m/yy h:nn ampm", with each run of one letter handled as a
  // single token.
  while (i < f.size()) {
    const QChar c = f[i];
    const qsizetype n = runLength(f, i);
    // Quoted text becomes double-quoted, and an unclosed quote takes the rest of the format.
    if (c == u'\'') {
      const qsizetype end = f.indexOf(u'\'', i + 1);
      const qsizetype stop = end < 0 ? f.size() : end;
      out += u'"' + f.mid(i + 1, stop - i - 1) + u'"';
      i = stop + 1;
      continue;
    }
    if (c == u'M') {
      out += QString(qMin<qsizetype>(n, 4), u'm');
    } else if (c == u'd') {
      if (n <= 2) // weekday names have no place in the patterns
        out += QString(n, u'd');
    } else if (c == u'y') {
      out += n >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
    } else if (c == u'h' || c == u'H') {
      out += QString(qMin<qsizetype>(n, 2), u'h');
    } else if (c == u'm') {
      out += QString(qMin<qsizetype>(n, 2), u'n');
    } else if (c == u's') {
      out += QString(qMin<qsizetype>(n, 2), u's');
    } else if (c == u'A' || c == u'a') {
      // The marker advances by one character, or two for AP or ap, rather than by the run length.
      out += QStringLiteral("ampm");
      if (i + 1 < f.size() && (f[i + 1] == u'P' || f[i + 1] == u'p'))
        ++i;
      i += 1;
      continue;
    } else if (c == u'z' || c == u't') {
      // milliseconds and time zone are not shown
    } else {
      out += QString(n, c);
    }
    i += n;
  }
  // Trimming removes spaces left at the ends when pieces were dropped.
  return out.trimmed().toStdString();
}

DisplayFormat displayFormatFor(const QLocale &locale) {
  DisplayFormat f;
  const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
  const QString longTime = locale.timeFormat(QLocale::LongFormat);
  f.shortDateFormat = patternFromQtFormat(shortDate);
  f.longTimeFormat = patternFromQtFormat(longTime);
  // The pattern follows the first character of the locale's own format (Qt
  // and Windows both use M, d and y), before any piece is dropped above.
  f.datePattern = DisplayFormat::datePatternFor(shortDate.left(1).toStdString());
  // The time pattern is fixed whatever the locale.
  f.timePattern = "h:mm:ssam/pm";
  f.dateSeparator = firstSeparator(shortDate, QStringLiteral("/")).toStdString();
  f.timeSeparator = firstSeparator(longTime, QStringLiteral(":")).toStdString();
  f.thousandsSeparator = locale.groupSeparator().toStdString();
  f.decimalSeparator = locale.decimalPoint().toStdString();
  // Locales without marker texts keep DisplayFormat's defaults.
  if (!locale.amText().isEmpty())
    f.amText = locale.amText().toStdString();
  if (!locale.pmText().isEmpty())
    f.pmText = locale.pmText().toStdString();
  return f;
}

} // namespace brisvane
