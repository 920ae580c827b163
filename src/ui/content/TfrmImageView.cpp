/*
 * Builds the picture comparison dialog: a horizontal splitter holding two columns, each a path
 * strip above an ImagePane, and hands each pane its path together with a size bound for decoding.
 * The bound comes from the screen the dialog is on, so large pictures are decoded no larger than
 * that screen. Closing through done() cancels both panes' loads, and every activation splits the
 * width evenly again and refreshes the strips.
 */
#include "ui/content/TfrmImageView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include "ui/content/ImagePane.h"

namespace brisvane {

namespace {

// Pictures larger than the screen are decoded scaled down to it: no pane
// can show more.
QSize decodeBound(const QWidget *window) {
  // Falls back to the primary screen, and then to a fixed 1920 by 1080 size when no valid,
  // non-empty available size can be had.
  const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->availableSize() : QSize();
  return size.isValid() && !size.isEmpty() ? size : QSize(1920, 1080);
}

} // namespace

bool isViewableImageExtension(const QString &extension) {
  // The extension is upper-cased before the substring search, so ".png" becomes ".PNG" and
  // matches; an empty extension is refused explicitly because an empty string is found in any
  // text.
  return !extension.isEmpty() && QStringLiteral(".JPG/.JPEG/.GIF/.BMP/.PNG").contains(extension.toUpper());
}

TfrmImageView::TfrmImageView(const QString &leftPath, const QString &rightPath, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      leftPath_(leftPath), rightPath_(rightPath) {
  setObjectName(QStringLiteral("frmImageView"));
  setWindowTitle(QStringLiteral(" Image Viewer"));
  setSizeGripEnabled(true);
  resize(750, 520);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  // Neither side can be dragged down to nothing, so both pictures always keep some width.
  splitter_->setChildrenCollapsible(false);
  // Builds one side in a box owned by the splitter; the reference parameters let the same lambda
  // fill either the left or the right members, and the pane's stretch of 1 keeps the strip at its
  // fixed 19-pixel height.
  auto side = [this](QLabel *&strip, const char *stripName, ImagePane *&pane, const char *paneName) {
    auto *box = new QWidget(splitter_);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    strip = new QLabel(box);
    strip->setObjectName(QLatin1String(stripName));
    strip->setFont(QFont(QStringLiteral("Tahoma"), 8));
    strip->setTextFormat(Qt::PlainText);
    strip->setFixedHeight(19);
    strip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    strip->setMinimumWidth(1);
    pane = new ImagePane(box);
    pane->setObjectName(QLatin1String(paneName));
    layout->addWidget(strip);
    layout->addWidget(pane, 1);
    splitter_->addWidget(box);
  };
  side(pnlLeftFile, "pnlLeftFile", imgLeft, "imgLeft");
  side(pnlRightFile, "pnlRightFile", imgRight, "imgRight");
  column->addWidget(splitter_);

  // Both pictures are decoded on worker threads while the window opens and
  // keeps answering; closing it stops them.
  const QSize bound = decodeBound(this);
  // An empty path starts no load, which leaves that pane empty.
  if (!leftPath_.isEmpty())
    imgLeft->load(leftPath_, bound);
  if (!rightPath_.isEmpty())
    imgRight->load(rightPath_, bound);
  // arrangePanes runs again on every WindowActivate, so the even split is redone once the dialog
  // has its real width.
  arrangePanes();
}

void TfrmImageView::done(int result) {
  // Both decodes are cancelled before the dialog closes, whatever the result code.
  imgLeft->cancel();
  imgRight->cancel();
  QDialog::done(result);
}

bool TfrmImageView::event(QEvent *event) {
  // The base class handles the event first; its result is returned unchanged after an activation
  // has re-split the panes.
  const bool handled = QDialog::event(event);
  if (event->type() == QEvent::WindowActivate)
    arrangePanes();
  return handled;
}

void TfrmImageView::arrangePanes() {
  const int width = splitter_->width();
  // The right side takes the odd pixel: a width of 751 gives sizes of 375 and 376.
  splitter_->setSizes({width / 2, width - width / 2});
  pnlLeftFile->setText(leftPath_);
  pnlRightFile->setText(rightPath_);
}

} // namespace brisvane
