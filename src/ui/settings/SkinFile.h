// The skin file format (".skn"): a Qt style sheet, optionally preceded by
// a palette section
//
//   @palette {
//     window: #f0f0f0;  window-text: #000000;  button: #e0e0e0; ...
//     disabled-text: #808080;   (a "disabled-" prefix sets the Disabled group)
//   }
//
// whose roles are QPalette's in lower case with '-' between words (window,
// window-text, base, alternate-base, text, button, button-text, bright-text,
// highlight, highlighted-text, tooltip-base, tooltip-text, link,
// link-visited, placeholder-text, light, midlight, mid, dark, shadow).
// Roles not named keep the plain palette's colour.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

#include <optional>

namespace brisvane {

struct PaletteEntry {
  QPalette::ColorGroup group; // Active means Active and Inactive
  QPalette::ColorRole role;
  QColor colour;
};

struct SkinFile {
  QString styleSheet;                  // the text after the palette section
  std::optional<QList<PaletteEntry>> palette;
};

SkinFile parseSkinFile(const QByteArray &bytes);

// The palette a skin makes from the plain one.
QPalette paletteOf(const QList<PaletteEntry> &entries, const QPalette &plain);

// The role's name in the palette section ("window-text"); empty when none.
QString paletteRoleName(QPalette::ColorRole role);

// Adds condition (an attribute selector such as [skinned="true"]) to the
// subject of every selector of the style sheet, so its rules reach only
// widgets that carry it. Comments are dropped; declarations are unchanged.
QString scopeStyleSheet(const QString &sheet, const QString &condition);

// WCAG contrast ratio of two colours (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);

// The contrast text needs against its background to be readable (WCAG AA).
constexpr double kReadableContrast = 4.5;

// `preferred` when it reads on `background` with kReadableContrast, else
// black or white, whichever contrasts more.
QColor readableTextColour(const QColor &preferred, const QColor &background);

} // namespace brisvane
