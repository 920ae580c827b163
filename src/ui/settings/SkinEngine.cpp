#include "ui/settings/SkinEngine.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <utility>

#include "ui/settings/SkinFile.h"
#include "ui/settings/SkinsFolder.h"

namespace brisvane {

namespace {

const char kTag[] = "tag";
const char kSkinned[] = "skinned";
constexpr int kExemptTag = 99;

// Every role of every group set, so later application palettes never reach it.
QPalette fullySet(const QPalette &p) {
  QPalette out;
  for (int g = 0; g < QPalette::NColorGroups; ++g)
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
      const auto group = static_cast<QPalette::ColorGroup>(g);
      const auto role = static_cast<QPalette::ColorRole>(r);
      out.setBrush(group, role, p.brush(group, role));
    }
  return out;
}

QPalette plainPaletteOfApp() { return fullySet(QApplication::style()->standardPalette()); }

// Replaces the application's style sheet and keeps every control's font.
// A skin changes no font, and a start with a skin gives every control the
// font it has without one; but when Qt's style sheet style replaces or
// removes a style sheet, it leaves controls in the application's font
// (larger, here) instead of their window's.
void replaceStyleSheetKeepingFonts(const QString &sheet) {
  QList<std::pair<QPointer<QWidget>, QFont>> fonts;
  for (QWidget *window : QApplication::topLevelWidgets()) {
    fonts.append({window, window->font()});
    for (QWidget *w : window->findChildren<QWidget *>()) // parents before their children
      fonts.append({w, w->font()});
  }
  qApp->setStyleSheet(sheet);
  for (const auto &[w, font] : fonts)
    if (w && w->font() != font)
      w->setFont(font);
}

} // namespace

SkinEngine::SkinEngine(QObject *parent) : QObject(parent), plain_(plainPaletteOfApp()), palette_(plain_) {
  qApp->installEventFilter(this);
}

SkinEngine::~SkinEngine() {
  if (qApp)
    qApp->removeEventFilter(this);
}

bool SkinEngine::setSkinFile(const QString &path) {
  const QFileInfo info(path);
  const auto bytes = readSkinsFolderFile(info.absolutePath(), info.fileName());
  if (!bytes)
    return false;
  const SkinFile skin = parseSkinFile(*bytes);
  skinFile_ = path;
  sheet_ = skin.styleSheet.isEmpty() ? QString()
                                     : scopeStyleSheet(skin.styleSheet, QStringLiteral("[skinned=\"true\"]"));
  palette_ = skin.palette ? paletteOf(*skin.palette, plain_) : plain_;
  return true;
}

void SkinEngine::switchOn() {
  // Widgets polished before the engine existed get their mark now.
  for (QWidget *w : QApplication::allWidgets())
    w->setProperty(kSkinned, !isExempt(w));
  QApplication::setPalette(palette_);
  if (qApp->styleSheet() != sheet_)
    replaceStyleSheetKeepingFonts(sheet_);
  on_ = true;
}

void SkinEngine::markExempt(QWidget *widget) {
  widget->setProperty(kTag, kExemptTag);
  // While a style sheet is in force Qt hands no palette down to children,
  // so the control and everything in it get the plain palette of their own.
  const QPalette plain = plainPaletteOfApp();
  QList<QWidget *> all = widget->findChildren<QWidget *>();
  all.prepend(widget);
  for (QWidget *w : all) {
    w->setProperty(kSkinned, false);
    w->setPalette(plain);
    if (w->testAttribute(Qt::WA_WState_Polished)) {
      w->style()->unpolish(w);
      w->style()->polish(w);
    }
  }
}

bool SkinEngine::isExempt(const QWidget *widget) {
  for (const QWidget *w = widget; w; w = w->parentWidget())
    if (w->property(kTag).toInt() == kExemptTag)
      return true;
  return false;
}

bool SkinEngine::eventFilter(QObject *watched, QEvent *event) {
  // Polish reaches the filter before the style looks at the widget.
  if (event->type() == QEvent::Polish && watched->isWidgetType()) {
    auto *w = static_cast<QWidget *>(watched);
    const bool skinned = !isExempt(w);
    if (w->property(kSkinned) != QVariant(skinned))
      w->setProperty(kSkinned, skinned);
    // A control added later inside an exempt one.
    if (!skinned && !w->testAttribute(Qt::WA_SetPalette))
      w->setPalette(plain_);
  }
  return false;
}

} // namespace brisvane
