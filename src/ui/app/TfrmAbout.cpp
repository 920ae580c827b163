/*
 * Builds the About box: a centred column with the product name, the version, two link labels and
 * an OK button that accepts. The link labels hand their links to the desktop. The dialog is fixed
 * at its natural size, at least 260 pixels wide, and centred on the primary screen.
 */
#include "ui/app/TfrmAbout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace brisvane {

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral(" About"));
  // Removes the context-help button from the title bar.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto *layout = new QVBoxLayout(this);
  auto *product = new QLabel(QStringLiteral("Brisvane"), this);
  product->setStyleSheet(QStringLiteral("font-family: Tahoma; font-weight: bold; font-size: 16pt; color: navy;"));
  auto *version = new QLabel(QStringLiteral("Version 2.3"), this);
  version->setStyleSheet(QStringLiteral("font-weight: bold;"));
  auto *web = new QLabel(QStringLiteral("<a href=\"https://holtmere.example/brisvane\">Holtmere on the web</a>"), this);
  auto *mail = new QLabel(QStringLiteral("<a href=\"mailto:brisvane@holtmere.example\">Write to Holtmere</a>"), this);
  for (QLabel *link : {web, mail}) {
    link->setOpenExternalLinks(true);
    // TextBrowserInteraction lets the links be focused and activated by keyboard as well as by
    // mouse.
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
  }
  auto *ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  for (QWidget *w : std::initializer_list<QWidget *>{product, version, web, mail})
    layout->addWidget(w, 0, Qt::AlignHCenter);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // expandedTo keeps the larger value in each dimension: a hint of 200x150 becomes 260x150. The
  // zero height never shrinks anything.
  setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
  // rect() is in the dialog's own coordinates, so the screen centre minus the dialog's centre is
  // the top-left that centres it. Without a primary screen the dialog keeps its default position.
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

} // namespace brisvane
