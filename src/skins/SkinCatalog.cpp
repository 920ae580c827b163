/*
 * Turns 59 designs into ".skn" texts after a plain "00-default" entry: 48 tinted designs (12 hues
 * in each of four kinds), 6 neutral ones and 5 high-contrast ones. For each design, schemeOf takes
 * base colours from a tone table or from the design's own colours. It derives the remaining
 * colours by mixing and pushes every text colour up to a contrast ratio. skinText then writes the
 * scheme as a palette block followed by a Qt style sheet. A design's position in the list sets its
 * corner radius and border width.
 */
#include "skins/SkinCatalog.h"

#include <QColor>

#include <algorithm>

#include "ui/settings/SkinFile.h"

namespace brisvane {

namespace {

// Bump when the generated texts change, so current files are rewritten.
constexpr int kGeneration = 1;

// The first four values index kTinted, so their order must match that table's rows.
enum class Kind { Light, Classic, Dark, Night, Neutral, HighContrast };

// Tinted kinds read hue and saturation and leave the three colours invalid; neutral and
// high-contrast kinds read only the colours.
struct Design {
  QString name;
  Kind kind;
  double hue;        // 0..360
  double saturation; // 0..1, scales the scheme's own saturations
  // High contrast and neutral schemes name their colours directly.
  QColor background, foreground, accent;
};

QColor hsl(double h, double s, double l) {
  // Wraps the hue into 0..360 before scaling to Qt's 0..1 range (-10 becomes 350) and clamps
  // saturation and lightness, so callers may pass products outside those ranges.
  return QColor::fromHslF(static_cast<float>(std::fmod(h + 360.0, 360.0) / 360.0),
                          static_cast<float>(std::clamp(s, 0.0, 1.0)), static_cast<float>(std::clamp(l, 0.0, 1.0)));
}

QColor mix(const QColor &a, const QColor &b, double t) {
  // Channel-wise straight blend with rounding and no alpha: t 0 gives a, t 1 gives b; black to
  // white at 0.35 gives 255 * 0.35 + 0.5 = 89.75, so 89 on each channel.
  auto m = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
  return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()));
}

// Moves fg's lightness away from bg until the pair reaches the ratio.
QColor readableOn(QColor fg, const QColor &bg, double ratio) {
  // Dark text goes on a background of lightness 0.5 or more, so the loop darkens fg there and
  // lightens it otherwise.
  const bool darkText = bg.lightnessF() >= 0.5;
  // Each step moves lightness by 0.02, so 50 steps cross the whole range; the loop ends as soon as
  // the ratio is met.
  for (int step = 0; step < 100 && contrastRatio(fg, bg) < ratio; ++step) {
    // Qt reports hue -1 for greys, so 0 is used instead to give fromHslF a valid hue.
    const float h = fg.hslHueF() < 0 ? 0.0f : fg.hslHueF();
    const float l = std::clamp(fg.lightnessF() + (darkText ? -0.02f : 0.02f), 0.0f, 1.0f);
    fg = QColor::fromHslF(h, fg.hslSaturationF(), l);
  }
  // When lightness reached its end without meeting the ratio, pure black or white is used.
  if (contrastRatio(fg, bg) < ratio)
    fg = darkText ? QColor(Qt::black) : QColor(Qt::white);
  return fg;
}

// The best of black and white on a background.
QColor blackOrWhite(const QColor &bg) {
  // A tie goes to black.
  return contrastRatio(Qt::black, bg) >= contrastRatio(Qt::white, bg) ? QColor(Qt::black) : QColor(Qt::white);
}

// One colour for each palette role and style sheet colour, plus the corner rounding, the border
// width and whether buttons get a vertical gradient fill.
struct Scheme {
  QColor window, windowText, base, altBase, text, button, buttonText, highlight, highlightedText;
  QColor toolTipBase, toolTipText, border, trough, hover, hoverText, pressed, pressedText, disabledText, link;
  int radius = 3, borderWidth = 1;
  bool gradient = false;
};

Scheme schemeOf(const Design &d, int index) {
  const double h = d.hue, s = d.saturation;
  Scheme c;
  // The contrast every text colour below must reach against its background; high contrast raises
  // it to 7.0.
  double need = 4.6;
  // The tinted kinds: each colour is the design's hue at a share of its
  // saturation and a lightness of its own.
  struct Tone {
    double saturation, lightness;
  };
  struct Tones {
    Tone window, base, button, highlight, text, border;
    bool gradient;
  };
  // For each kind, the share of the design's saturation and the lightness of each base colour, and
  // whether buttons use a gradient; e.g. a Light window is 35% of the design's saturation at
  // lightness 0.93.
  static constexpr Tones kTinted[] = {
      /* Light */ {{0.35, 0.93}, {0.30, 0.985}, {0.45, 0.86}, {0.60, 0.38}, {0.50, 0.14}, {0.30, 0.62}, false},
      /* Classic */ {{0.25, 0.86}, {0.20, 0.97}, {0.55, 0.74}, {0.70, 0.32}, {0.60, 0.10}, {0.45, 0.40}, true},
      /* Dark */ {{0.22, 0.17}, {0.22, 0.11}, {0.28, 0.25}, {0.60, 0.62}, {0.20, 0.92}, {0.25, 0.38}, false},
      /* Night */ {{0.55, 0.11}, {0.50, 0.06}, {0.55, 0.21}, {0.85, 0.48}, {0.70, 0.86}, {0.60, 0.40}, true},
  };
  // Example: Azure Dark (hue 210, saturation 1.0) gets a window of hsl(210, 0.22, 0.17) and text
  // of hsl(210, 0.20, 0.92).
  auto tinted = [&](const Tone &t) { return hsl(h, t.saturation * s, t.lightness); };
  switch (d.kind) {
  case Kind::Light:
  case Kind::Classic:
  case Kind::Dark:
  case Kind::Night: {
    const Tones &t = kTinted[static_cast<int>(d.kind)];
    c.window = tinted(t.window);
    c.base = tinted(t.base);
    c.button = tinted(t.button);
    c.highlight = tinted(t.highlight);
    c.text = tinted(t.text);
    c.border = tinted(t.border);
    c.gradient = t.gradient;
    break;
  }
  case Kind::Neutral:
    c.window = d.background;
    // Light backgrounds get a slightly lighter base and darker buttons, dark ones a darker base
    // and lighter buttons, so the fields and buttons stand apart from the window either way.
    c.base = d.background.lightnessF() >= 0.5 ? d.background.lighter(106) : d.background.darker(130);
    c.button = d.background.lightnessF() >= 0.5 ? d.background.darker(112) : d.background.lighter(140);
    c.highlight = d.accent;
    c.text = d.foreground;
    // The border lies 35% of the way from background to foreground.
    c.border = mix(d.background, d.foreground, 0.35);
    break;
  case Kind::HighContrast:
    // All surfaces share the background, and borders take the foreground colour at width 2 with
    // square corners.
    c.window = d.background;
    c.base = d.background;
    c.button = d.background;
    c.highlight = d.accent;
    c.text = d.foreground;
    c.border = d.foreground;
    c.borderWidth = 2;
    c.radius = 0;
    need = 7.0;
    break;
  }
  // Alternate rows and the scroll trough sit halfway between base and window; tool tips are base
  // tinted 12% toward the highlight.
  c.altBase = mix(c.base, c.window, 0.5);
  c.trough = mix(c.window, c.base, 0.5);
  c.toolTipBase = mix(c.base, c.highlight, 0.12);
  // Text is pushed against base and then against alternate base; the window, button and tool tip
  // texts all start from this adjusted text.
  c.text = readableOn(c.text, c.base, need);
  c.text = readableOn(c.text, c.altBase, need);
  c.windowText = readableOn(c.text, c.window, need);
  c.buttonText = readableOn(c.text, c.button, need);
  c.toolTipText = readableOn(c.text, c.toolTipBase, need);
  // Highlighted text starts from whichever of black and white contrasts more with the highlight.
  c.highlightedText = readableOn(blackOrWhite(c.highlight), c.highlight, need);
  // High contrast keeps hover equal to the button and makes pressed the full highlight, with
  // highlighted text on it; other kinds blend 22% and 45% toward the highlight.
  c.hover = mix(c.button, c.highlight, d.kind == Kind::HighContrast ? 0.0 : 0.22);
  c.hoverText = readableOn(c.buttonText, c.hover, need);
  c.pressed = mix(c.button, c.highlight, d.kind == Kind::HighContrast ? 1.0 : 0.45);
  c.pressedText = readableOn(d.kind == Kind::HighContrast ? c.highlightedText : c.buttonText, c.pressed, need);
  // Disabled text lies 45% of the way from window text to the window.
  c.disabledText = mix(c.windowText, c.window, 0.45);
  // Links take the highlight colour, made readable on base.
  c.link = readableOn(c.highlight, c.base, need);
  if (d.kind != Kind::HighContrast) {
    // The design's index sets the shape: index 4 gives radius 0 and border 2, index 5 radius 2 and
    // border 1; high contrast keeps its square 2-pixel border.
    c.radius = (index % 4) * 2;        // 0, 2, 4, 6: squared to rounded
    c.borderWidth = 1 + (index % 5 == 4);
  }
  return c;
}

// "#rrggbb" with lower-case digits, as QColor names it, without alpha.
QString hex(const QColor &c) { return c.name(QColor::HexRgb); }

// Writes a comment line naming the design and kGeneration, then an @palette block of "role:
// colour" lines, then one style sheet rule per line.
QByteArray skinText(const Design &d, int index) {
  const Scheme c = schemeOf(d, index);
  QString t;
  t += QStringLiteral("/* Brisvane skin \"%1\", generation %2 */\n").arg(d.name).arg(kGeneration);
  t += QStringLiteral("@palette {\n");
  // Roles the scheme has no colour of its own for reuse others: link-visited takes link and
  // bright-text the highlighted text. The light, midlight, mid, dark and shadow shades come from
  // the button and border colours.
  const QList<QPair<const char *, QColor>> roles = {
      {"window", c.window},         {"window-text", c.windowText},         {"base", c.base},
      {"alternate-base", c.altBase}, {"text", c.text},                      {"button", c.button},
      {"button-text", c.buttonText}, {"highlight", c.highlight},           {"highlighted-text", c.highlightedText},
      {"tooltip-base", c.toolTipBase}, {"tooltip-text", c.toolTipText},     {"link", c.link},
      {"link-visited", c.link},      {"bright-text", c.highlightedText},   {"placeholder-text", c.disabledText},
      {"light", c.button.lighter(125)}, {"midlight", c.button.lighter(110)}, {"mid", c.border},
      {"dark", c.border.darker(130)}, {"shadow", c.border.darker(200)},
      {"disabled-text", c.disabledText}, {"disabled-window-text", c.disabledText},
      {"disabled-button-text", c.disabledText},
  };
  for (const auto &[role, colour] : roles)
    t += QStringLiteral("  %1: %2;\n").arg(QLatin1String(role), hex(colour));
  t += QStringLiteral("}\n");

  // Radius and border width as pixel lengths, shared by the rules below.
  const QString r = QString::number(c.radius) + QStringLiteral("px");
  const QString bw = QString::number(c.borderWidth) + QStringLiteral("px");
  // Classic and Night fill buttons, non-editable combos, scroll handles, headers and tabs with a
  // top-to-bottom gradient from 12% lighter to 6% darker than the button; the other kinds fill
  // them flat.
  const QString buttonFill =
      c.gradient ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
                       .arg(hex(c.button.lighter(112)), hex(c.button.darker(106)))
                 : hex(c.button);
  // Appends "selectors { body }" and a newline to the text.
  auto rule = [&t](const QString &selectors, const QString &body) { t += selectors + QStringLiteral(" { ") + body + QStringLiteral(" }\n"); };

  rule(QStringLiteral("QPushButton, QToolButton"),
       QStringLiteral("background: %1; color: %2; border: %3 solid %4; border-radius: %5; padding: 2px 6px;")
           .arg(buttonFill, hex(c.buttonText), bw, hex(c.border), r));
  rule(QStringLiteral("QPushButton:hover, QToolButton:hover"),
       QStringLiteral("background: %1; color: %2;").arg(hex(c.hover), hex(c.hoverText)));
  rule(QStringLiteral("QPushButton:pressed, QToolButton:pressed, QToolButton:checked"),
       QStringLiteral("background: %1; color: %2;").arg(hex(c.pressed), hex(c.pressedText)));
  rule(QStringLiteral("QPushButton:disabled, QToolButton:disabled"),
       QStringLiteral("color: %1;").arg(hex(c.disabledText)));
  // The default button is set apart by a border in the highlight colour.
  rule(QStringLiteral("QPushButton:default"), QStringLiteral("border-color: %1;").arg(hex(c.highlight)));
  rule(QStringLiteral("QLineEdit, QComboBox, QSpinBox, QDateEdit, QTimeEdit, QDateTimeEdit"),
       QStringLiteral("background: %1; color: %2; border: %3 solid %4; border-radius: %5; padding: 1px 3px;"
                      " selection-background-color: %6; selection-color: %7;")
           .arg(hex(c.base), hex(c.text), bw, hex(c.border), r, hex(c.highlight), hex(c.highlightedText)));
  rule(QStringLiteral("QComboBox:!editable"), QStringLiteral("background: %1; color: %2;").arg(buttonFill, hex(c.buttonText)));
  rule(QStringLiteral("QComboBox QAbstractItemView"),
       QStringLiteral("background: %1; color: %2; selection-background-color: %3; selection-color: %4; border: 1px solid %5;")
           .arg(hex(c.base), hex(c.text), hex(c.highlight), hex(c.highlightedText), hex(c.border)));
  rule(QStringLiteral("QMenuBar"), QStringLiteral("background: %1; color: %2;").arg(hex(c.window), hex(c.windowText)));
  rule(QStringLiteral("QMenuBar::item:selected, QMenuBar::item:pressed"),
       QStringLiteral("background: %1; color: %2;").arg(hex(c.highlight), hex(c.highlightedText)));
  rule(QStringLiteral("QMenu"),
       QStringLiteral("background: %1; color: %2; border: %3 solid %4;").arg(hex(c.base), hex(c.text), bw, hex(c.border)));
  // Menu items stay transparent until selected, so the menu's base colour shows through.
  rule(QStringLiteral("QMenu::item"), QStringLiteral("padding: 3px 20px 3px 20px; background: transparent;"));
  rule(QStringLiteral("QMenu::item:selected"),
       QStringLiteral("background: %1; color: %2;").arg(hex(c.highlight), hex(c.highlightedText)));
  rule(QStringLiteral("QMenu::item:disabled"), QStringLiteral("color: %1;").arg(hex(c.disabledText)));
  rule(QStringLiteral("QMenu::separator"), QStringLiteral("height: 1px; background: %1; margin: 3px 6px;").arg(hex(c.border)));
  rule(QStringLiteral("QScrollBar:vertical"),
       QStringLiteral("background: %1; width: 14px; margin: 0px; border: none;").arg(hex(c.trough)));
  rule(QStringLiteral("QScrollBar:horizontal"),
       QStringLiteral("background: %1; height: 14px; margin: 0px; border: none;").arg(hex(c.trough)));
  rule(QStringLiteral("QScrollBar::handle"),
       QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3; min-width: 18px; min-height: 18px;")
           .arg(buttonFill, hex(c.border), r));
  rule(QStringLiteral("QScrollBar::handle:hover"), QStringLiteral("background: %1;").arg(hex(c.hover)));
  // Zero-size add-line and sub-line controls hide the arrow buttons, so the handle runs along the
  // whole trough.
  rule(QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line"),
       QStringLiteral("width: 0px; height: 0px; border: none; background: none;"));
  rule(QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page"), QStringLiteral("background: none;"));
  // The top margin leaves room for the title, which sits in that margin 8 px from the left.
  rule(QStringLiteral("QGroupBox"),
       QStringLiteral("border: %1 solid %2; border-radius: %3; margin-top: 8px; padding-top: 4px;").arg(bw, hex(c.border), r));
  rule(QStringLiteral("QGroupBox::title"),
       QStringLiteral("subcontrol-origin: margin; left: 8px; padding: 0px 2px; color: %1;").arg(hex(c.windowText)));
  rule(QStringLiteral("QHeaderView::section"),
       QStringLiteral("background: %1; color: %2; border: none; border-right: 1px solid %3; border-bottom: 1px solid %3;"
                      " padding: 1px 3px;")
           .arg(buttonFill, hex(c.buttonText), hex(c.border)));
  rule(QStringLiteral("QTabBar::tab"),
       QStringLiteral("background: %1; color: %2; border: 1px solid %3; padding: 3px 8px;").arg(buttonFill, hex(c.buttonText), hex(c.border)));
  // The selected tab takes the base colour, while the others keep the button fill.
  rule(QStringLiteral("QTabBar::tab:selected"), QStringLiteral("background: %1; color: %2;").arg(hex(c.base), hex(c.text)));
  rule(QStringLiteral("QProgressBar"),
       QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: %4; text-align: center;")
           .arg(hex(c.base), hex(c.text), hex(c.border), r));
  rule(QStringLiteral("QProgressBar::chunk"), QStringLiteral("background: %1;").arg(hex(c.highlight)));
  // Indicators drawn by the skin, so they show on every background: a
  // ticked box or chosen button is filled with the highlight colour.
  rule(QStringLiteral("QCheckBox::indicator, QRadioButton::indicator"),
       QStringLiteral("width: 11px; height: 11px; border: 1px solid %1; background: %2;").arg(hex(c.text), hex(c.base)));
  // The 11 px indicator plus its 1 px borders is 13 px across, so a 6 px radius rounds it into a
  // circle.
  rule(QStringLiteral("QRadioButton::indicator"), QStringLiteral("border-radius: 6px;"));
  // Checked: a solid dot of the text colour out to 60% of the radius, blending into base by 70%.
  rule(QStringLiteral("QCheckBox::indicator:checked, QRadioButton::indicator:checked"),
       QStringLiteral("background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 %1, stop:0.6 %1,"
                      " stop:0.7 %2, stop:1 %2);")
           .arg(hex(c.text), hex(c.base)));
  rule(QStringLiteral("QCheckBox::indicator:disabled, QRadioButton::indicator:disabled"),
       QStringLiteral("border-color: %1;").arg(hex(c.disabledText)));
  rule(QStringLiteral("QStatusBar"), QStringLiteral("background: %1; color: %2;").arg(hex(c.window), hex(c.windowText)));
  rule(QStringLiteral("QToolTip"),
       QStringLiteral("background: %1; color: %2; border: 1px solid %3;").arg(hex(c.toolTipBase), hex(c.toolTipText), hex(c.border)));
  return t.toUtf8();
}

// Designs go kind by kind (Light, Classic, Dark, Night), each through all 12 hues, followed by the
// neutrals and then the high-contrast designs. This order fixes each design's index and so its
// radius and border width. Tinted names join hue and kind, e.g. "Teal Night".
QList<Design> designs() {
  QList<Design> list;
  struct Hue {
    const char *name;
    double hue;
    double saturation;
  };
  const Hue hues[] = {{"Crimson", 350, 0.9}, {"Amber", 35, 1.0},   {"Gold", 50, 0.9},     {"Olive", 70, 0.7},
                      {"Emerald", 145, 0.8}, {"Teal", 175, 0.8},   {"Aqua", 190, 0.9},    {"Azure", 210, 1.0},
                      {"Cobalt", 225, 0.9},  {"Indigo", 245, 0.8}, {"Violet", 275, 0.8},  {"Rose", 330, 0.8}};
  const std::pair<Kind, const char *> kinds[] = {
      {Kind::Light, "Light"}, {Kind::Classic, "Classic"}, {Kind::Dark, "Dark"}, {Kind::Night, "Night"}};
  for (const auto &[kind, suffix] : kinds)
    for (const Hue &h : hues)
      list.append({QStringLiteral("%1 %2").arg(QLatin1String(h.name), QLatin1String(suffix)), kind, h.hue,
                   h.saturation, {}, {}, {}});
  const struct {
    const char *name;
    QColor background, foreground, accent;
  } neutrals[] = {
      {"Paper", QColor(0xfbf8f1), QColor(0x2b2620), QColor(0x6b5b3e)},
      {"Sand", QColor(0xe8dcc2), QColor(0x3a2f1e), QColor(0x8a5a2b)},
      {"Silver", QColor(0xd9dce0), QColor(0x1e2226), QColor(0x4a5a6a)},
      {"Slate", QColor(0x5a6675), QColor(0xf2f4f7), QColor(0xd7e3f4)},
      {"Graphite", QColor(0x3a3a3c), QColor(0xeeeeee), QColor(0x9ab8d8)},
      {"Charcoal", QColor(0x1f1f21), QColor(0xe0e0e0), QColor(0xe0a040)},
  };
  for (const auto &n : neutrals)
    list.append({QLatin1String(n.name), Kind::Neutral, 0, 0, n.background, n.foreground, n.accent});
  const struct {
    const char *name;
    QColor background, foreground, accent;
  } contrasts[] = {
      {"High Contrast Black", Qt::black, Qt::white, QColor(0x00ffff)},
      {"High Contrast White", Qt::white, Qt::black, QColor(0x000080)},
      {"High Contrast Yellow", Qt::black, QColor(0xffff00), QColor(0xffff00)},
      {"High Contrast Green", Qt::black, QColor(0x40ff40), QColor(0x40ff40)},
      {"High Contrast Blue", QColor(0x000040), Qt::white, QColor(0xffd000)},
  };
  for (const auto &hc : contrasts)
    list.append({QLatin1String(hc.name), Kind::HighContrast, 0, 0, hc.background, hc.foreground, hc.accent});
  return list;
}

} // namespace

// The first entry holds only a comment line, so it sets no palette and no rules and leaves the
// plain look.
QList<SkinText> providedSkins() {
  QList<SkinText> skins;
  skins.append({QStringLiteral("00-default"),
                QStringLiteral("/* Brisvane skin \"Default\", generation %1: the plain look */\n")
                    .arg(kGeneration)
                    .toUtf8()});
  int index = 0;
  // index counts the designs from 0 in list order, so "Crimson Light" gets 0, and passes each
  // position to skinText.
  for (const Design &d : designs())
    skins.append({d.name, skinText(d, index++)});
  return skins;
}

} // namespace brisvane
