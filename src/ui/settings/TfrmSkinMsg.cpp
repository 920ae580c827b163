/*
 * Builds a fixed-size notice about skins and provides showUnlessSuppressed, which guards any
 * notice with a stored "DontShow" integer kept per class name. The guard reads the flag first. If
 * the flag is set, it returns false without showing anything. Otherwise it adds a check box below
 * the notice's existing children, enlarges the notice and centres it vertically. It then runs the
 * notice modally, writes back the check box state and saves the store.
 */
#include "ui/settings/TfrmSkinMsg.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <climits>

#include "ui/settings/RegistryStore.h"

namespace brisvane {

TfrmSkinMsg::TfrmSkinMsg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSkinMsg"));
  setWindowTitle(QStringLiteral(" Brisvane"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QFont f;
  f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")});
  f.setPixelSize(13);
  setFont(f);

  auto *title = new QLabel(QStringLiteral("PLEASE NOTE THIS NEW ENHANCEMENT!"), this);
  title->setObjectName(QStringLiteral("lblTitle"));
  QFont bold = f;
  bold.setBold(true);
  title->setFont(bold);
  title->setGeometry(12, 10, 327, 18);
  auto *text = new QLabel(QStringLiteral("Brisvane is now skinnable. You can change the\n"
                                         "color scheme and appearance to suit your taste, choosing \n"
                                         "from 60 provided skins. Click File/Select Skin on the menu \n"
                                         "to display all available skins and select the one you prefer."),
                          this);
  text->setObjectName(QStringLiteral("lblText"));
  // The designed size, or wider when the font needs more room.
  const int width = std::max(351, text->sizeHint().width() + 24);
  text->setGeometry(12, 34, width - 24, 64);
  auto *ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setDefault(true);
  // Centres the 79-pixel button; at the designed width of 351, its left edge is at 136.
  ok->setGeometry((width - 79) / 2, 104, 79, 37);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(width, 150);
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

bool showUnlessSuppressed(QDialog &notice, const char *className, RegistryStore &store, const QString &storageKey) {
  QString key = storageKey;
  // Ensures exactly one backslash before the class name, so "K" and "K\" both give
  // "K\TfrmSkinMsg".
  if (!key.endsWith(u'\\'))
    key += u'\\';
  key += QLatin1String(className);
  const QString flag = QStringLiteral("DontShow");
  // A missing value counts as 0, so the notice is shown.
  if (store.readInteger(key, flag).value_or(0) != 0)
    return false;

  // The leftmost and topmost child positions become the check box's left edge and the margin added
  // below it; for TfrmSkinMsg they are 12 and 10.
  int left = INT_MAX, top = INT_MAX;
  for (const QWidget *w : notice.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
    left = std::min(left, w->x());
    top = std::min(top, w->y());
  }
  // A notice with no child widgets falls back to 8 for both.
  if (left == INT_MAX)
    left = top = 8;
  auto *check = new QCheckBox(QStringLiteral("&Don't show this message again"), &notice);
  check->setObjectName(QStringLiteral("DontShow"));
  // Measured without the '&', plus 19 pixels.
  const int checkWidth = notice.fontMetrics().horizontalAdvance(QStringLiteral("Don't show this message again")) + 19;
  const int checkHeight = check->sizeHint().height();
  // Placed at the notice's old bottom edge, so it sits under every existing child.
  check->setGeometry(left, notice.height(), checkWidth, checkHeight);
  const int width = std::max(notice.width(), checkWidth + 2 * left);
  // The height grows by the check box height plus the top margin; for TfrmSkinMsg, that is 150 +
  // check box height + 10.
  notice.setFixedSize(width, notice.height() + checkHeight + top);
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    notice.move(notice.x(), screen->geometry().height() / 2 - notice.frameGeometry().height() / 2);

  notice.exec();

  // Written however the notice was closed, so 0 is stored when the box was left clear.
  store.writeInteger(key, flag, check->isChecked() ? 1u : 0u);
  static_cast<void>(store.save()); // a failed write is ignored
  return true;
}

} // namespace brisvane
