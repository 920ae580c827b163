/*
 * Reads a skin file into an optional palette section and a style sheet, and rewrites style sheets
 * so their rules apply only under a condition. parseSkinFile strips comments with withoutComments,
 * takes the body of a leading "@palette { ... }" block apart with paletteEntries, and keeps the
 * rest as the sheet; paletteOf later lays those entries over a plain palette. scopeStyleSheet
 * splits each rule's selector list with splitTopLevel and hands each selector to scopeSelector.
 * Both walk text through forEachTopLevel, so quoted and bracketed parts are never split or edited.
 * contrastRatio and readableTextColour work from the relative luminance of sRGB channels.
 */
#include "ui/settings/SkinFile.h"

#include <cmath>

namespace brisvane {

namespace {

struct RoleName {
  const char *name;
  QPalette::ColorRole role;
};
// Serves both directions: roleNamed maps a palette-section name to its role, and paletteRoleName
// maps a role back; a name not listed here is not recognised.
const RoleName kRoles[] = {
    {"window", QPalette::Window},
    {"window-text", QPalette::WindowText},
    {"base", QPalette::Base},
    {"alternate-base", QPalette::AlternateBase},
    {"text", QPalette::Text},
    {"button", QPalette::Button},
    {"button-text", QPalette::ButtonText},
    {"bright-text", QPalette::BrightText},
    {"highlight", QPalette::Highlight},
    {"highlighted-text", QPalette::HighlightedText},
    {"tooltip-base", QPalette::ToolTipBase},
    {"tooltip-text", QPalette::ToolTipText},
    {"link", QPalette::Link},
    {"link-visited", QPalette::LinkVisited},
    {"placeholder-text", QPalette::PlaceholderText},
    {"light", QPalette::Light},
    {"midlight", QPalette::Midlight},
    {"mid", QPalette::Mid},
    {"dark", QPalette::Dark},
    {"shadow", QPalette::Shadow},
};

std::optional<QPalette::ColorRole> roleNamed(QStringView name) {
  // The comparison is exact and case-sensitive, so "Window" is not a role.
  for (const RoleName &r : kRoles)
    if (name == QLatin1String(r.name))
      return r.role;
  return std::nullopt;
}

// Removes /* */ comments, keeping quoted text intact.
QString withoutComments(const QString &text) {
  QString out;
  out.reserve(text.size());
  QChar quote;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!quote.isNull()) {
      out += c;
      // Only the same quote character ends a quoted run, so a ' inside "..." stays literal.
      if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
      out += c;
    } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
      const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
      i = end < 0 ? text.size() : end + 1;
      // A space takes the comment's place so the tokens on either side of it do not join.
      out += u' ';
    } else {
      out += c;
    }
  }
  return out;
}

QList<PaletteEntry> paletteEntries(QStringView body) {
  QList<PaletteEntry> entries;
  // A declaration without a colon, such as the empty piece after the final ';', is skipped.
  for (QStringView declaration : body.split(u';')) {
    const qsizetype colon = declaration.indexOf(u':');
    if (colon < 0)
      continue;
    QStringView name = declaration.left(colon).trimmed();
    const QColor colour = QColor::fromString(declaration.mid(colon + 1).trimmed());
    QPalette::ColorGroup group = QPalette::Active;
    if (name.startsWith(QLatin1String("disabled-"))) {
      group = QPalette::Disabled;
      // Skips the 9 characters of "disabled-", so "disabled-text" looks up "text".
      name = name.mid(9);
    }
    const auto role = roleNamed(name);
    // Unknown names and colours QColor cannot read are dropped without notice; repeated names are
    // all kept, and paletteOf lets the later one win.
    if (role && colour.isValid())
      entries.append({group, *role, colour});
  }
  return entries;
}

// Calls visit(i) for each character of text from `from` on that stands
// outside quotes, brackets and parentheses; a visit returning false ends it.
template <typename Visit> void forEachTopLevel(const QString &text, qsizetype from, Visit visit) {
  int depth = 0;
  QChar quote;
  for (qsizetype i = from; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'[' || c == u'(') {
      // Brackets and parentheses are counted but never visited themselves; quote characters and
      // quoted text are never visited either.
      ++depth;
    } else if (c == u']' || c == u')') {
      --depth;
    } else if (depth == 0 && !visit(i)) {
      return;
    }
  }
}

// Splits at top-level occurrences of sep (outside brackets, parentheses and quotes).
QStringList splitTopLevel(const QString &text, QChar sep) {
  QStringList parts;
  qsizetype start = 0;
  forEachTopLevel(text, 0, [&](qsizetype i) {
    if (text[i] == sep) {
      // Example: "a[x=\"1,2\"], b" splits into "a[x=\"1,2\"]" and " b"; text without sep, even
      // empty text, gives one part.
      parts << text.mid(start, i - start);
      start = i + 1;
    }
    return true;
  });
  parts << text.mid(start);
  return parts;
}

QString scopeSelector(QString selector, const QString &condition) {
  selector = selector.trimmed();
  if (selector.isEmpty())
    return selector;
  // The subject is the compound after the last combinator.
  qsizetype subject = 0;
  forEachTopLevel(selector, 0, [&](qsizetype i) {
    const QChar c = selector[i];
    if (c.isSpace() || c == u'>' || c == u'+' || c == u'~')
      subject = i + 1;
    return true;
  });
  // Before the first pseudo-state or sub-control of the subject.
  qsizetype at = selector.size();
  forEachTopLevel(selector, subject, [&](qsizetype i) {
    // A ':' inside brackets or quotes, such as one in an attribute value, is not taken for a
    // pseudo-state.
    if (selector[i] != u':')
      return true;
    at = i;
    return false;
  });
  if (at == subject) // a bare ":hover" means "*:hover"
    selector.insert(at, u'*');
  // Example with condition [skinned="true"]: "QWidget > QPushButton:hover" becomes "QWidget >
  // QPushButton[skinned=\"true\"]:hover". A selector without ':' gets the condition at its end,
  // and ":hover" becomes "*[skinned=\"true\"]:hover".
  selector.insert(at == subject ? at + 1 : at, condition);
  return selector;
}

double channel(int c) {
  const double v = c / 255.0;
  // Converts sRGB to linear light as in the WCAG relative-luminance formula; 0 maps to 0 and 255
  // maps to 1.
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c) {
  const QColor rgb = c.toRgb();
  // White gives 1.0 and black gives 0.0.
  return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

} // namespace

SkinFile parseSkinFile(const QByteArray &bytes) {
  SkinFile skin;
  const QString text = QString::fromUtf8(bytes);
  // The palette section may only be preceded by blanks and comments.
  const QString bare = withoutComments(text);
  const QString lead = bare.trimmed();
  if (lead.startsWith(QLatin1String("@palette"))) {
    // lead starts with "@palette", so the first '{' belongs to the section; the body ends at the
    // first '}', so it cannot contain one.
    const qsizetype open = bare.indexOf(u'{');
    const qsizetype close = open < 0 ? -1 : bare.indexOf(u'}', open);
    if (open >= 0 && close > open) {
      // An empty or all-invalid body still sets palette to an empty list, which is not the same as
      // having no palette section.
      skin.palette = paletteEntries(QStringView(bare).mid(open + 1, close - open - 1));
      skin.styleSheet = bare.mid(close + 1).trimmed();
      return skin;
    }
  }
  // Without a palette section, or with "@palette" but no complete {...}, the whole comment-free
  // text is the style sheet and palette stays unset.
  skin.styleSheet = lead;
  return skin;
}

QPalette paletteOf(const QList<PaletteEntry> &entries, const QPalette &plain) {
  QPalette p = plain;
  for (const PaletteEntry &e : entries) {
    // paletteEntries only produces the Active and Disabled groups; an Active entry also sets
    // Inactive, so an unfocused window looks the same.
    if (e.group == QPalette::Disabled) {
      p.setColor(QPalette::Disabled, e.role, e.colour);
    } else {
      p.setColor(QPalette::Active, e.role, e.colour);
      p.setColor(QPalette::Inactive, e.role, e.colour);
    }
  }
  return p;
}

QString paletteRoleName(QPalette::ColorRole role) {
  for (const RoleName &r : kRoles)
    if (r.role == role)
      return QLatin1String(r.name);
  // Roles absent from kRoles get an empty name.
  return {};
}

QString scopeStyleSheet(const QString &sheet, const QString &condition) {
  const QString text = withoutComments(sheet);
  QString out;
  // A quarter more room is reserved for the conditions added to selectors.
  out.reserve(text.size() + text.size() / 4);
  qsizetype pos = 0;
  while (pos < text.size()) {
    const qsizetype open = text.indexOf(u'{', pos);
    if (open < 0) {
      // Text after the last block, such as trailing blanks, is kept as it is.
      out += text.mid(pos);
      break;
    }
    // Blocks are not nested: a block runs from '{' to the first '}' after it and is copied
    // unchanged; a block with no '}' takes the rest of the text.
    const qsizetype close = text.indexOf(u'}', open);
    const QString selectors = text.mid(pos, open - pos);
    QStringList scoped;
    for (const QString &s : splitTopLevel(selectors, u','))
      scoped << scopeSelector(s, condition);
    // An empty selector part stays empty, since scopeSelector returns it unchanged.
    out += scoped.join(QLatin1String(", "));
    const qsizetype end = close < 0 ? text.size() : close + 1;
    out += u' ';
    out += text.mid(open, end - open);
    out += u'\n';
    pos = end;
  }
  return out;
}

double contrastRatio(const QColor &a, const QColor &b) {
  const double la = luminance(a), lb = luminance(b);
  // The result is the same either way round, and the 0.05 terms bound it: equal colours give 1,
  // and black with white gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextColour(const QColor &preferred, const QColor &background) {
  if (contrastRatio(preferred, background) >= kReadableContrast)
    return preferred;
  const QColor black(Qt::black), white(Qt::white);
  // On a tie, black is chosen.
  return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

} // namespace brisvane
