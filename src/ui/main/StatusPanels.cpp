/*
 * Paints two sunken text panels, with widths worked out by statusPanelWidths from the widget's
 * present width. Each panel's hint is shown as a tool tip. A press on the second panel becomes
 * cancelPressed while that panel reads " Cancel".
 */
#include "ui/main/StatusPanels.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

#include "ui/main/MainLayout.h"
#include "ui/widgets/PlainText.h"

namespace brisvane {

StatusPanels::StatusPanels(QWidget *parent) : QWidget(parent) {
  setFixedHeight(26);
  setObjectName(QStringLiteral("StatusBar1"));
}

int StatusPanels::panelWidth(int panel) const {
  const StatusPanelWidths w = statusPanelWidths(width());
  return panel == 0 ? w.panel0 : w.panel1;
}

void StatusPanels::setPanelText(int panel, const QString &text) {
  // Any panel number other than 0 addresses panel 1.
  QString &slot = texts_[panel == 0 ? 0 : 1];
  // An unchanged text keeps its hint and causes no repaint.
  if (slot == text)
    return;
  slot = text;
  hints_[panel == 0 ? 0 : 1].clear();
  update();
}

bool StatusPanels::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    // The panel under the pointer is chosen by x alone, and x equal to panel 0's width already
    // belongs to panel 1.
    const QString &hint = hints_[help->pos().x() < panelWidth(0) ? 0 : 1];
    if (hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), plainHint(hint), this);
    return true;
  }
  return QWidget::event(event);
}

void StatusPanels::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const int w0 = panelWidth(0), w1 = panelWidth(1);
  // Panel 0 stops 2 pixels short of panel 1 to leave a gap. Both start 2 pixels down and end 1
  // pixel above the bottom edge.
  const QRect rects[2] = {QRect(0, 2, w0 - 2, height() - 3), QRect(w0, 2, w1, height() - 3)};
  for (int i = 0; i < 2; ++i) {
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = rects[i];
    frame.lineWidth = 1;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &p, this);
    p.setPen(palette().color(QPalette::WindowText));
    // The text is inset 2 pixels on each side and drawn on one line, so a long text is cut at the
    // panel's edge.
    p.drawText(rects[i].adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               texts_[i]);
  }
}

void StatusPanels::mousePressEvent(QMouseEvent *event) {
  // The press must be strictly right of panel 0's width, and the text must match exactly, leading
  // space included. With any other panel 1 text, presses do nothing.
  if (event->position().x() > panelWidth(0) && texts_[1] == QLatin1String(" Cancel"))
    emit cancelPressed();
}

} // namespace brisvane
