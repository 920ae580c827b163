/*
 * Paints a tool button with its caption as one text line at the top and its icon filling the space
 * below, greyed when the button is disabled.
 */
#include "ui/widgets/CaptionButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace brisvane {

void CaptionButton::paintEvent(QPaintEvent *) {
  QStylePainter p(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  // The style draws the bevel only; caption and picture are placed here.
  const QString caption = option.text;
  const QIcon icon = option.icon;
  // Clearing these makes the style draw only the bevel, leaving caption and picture to the code
  // below.
  option.text.clear();
  option.icon = QIcon();
  p.drawComplexControl(QStyle::CC_ToolButton, option);

  const QRect inner = rect().adjusted(2, 4, -2, -4);
  const int textHeight = fontMetrics().height();
  const QRect captionRect(inner.left(), inner.top(), inner.width(), textHeight);
  p.drawItemText(captionRect, Qt::AlignCenter, option.palette, isEnabled(), caption, QPalette::ButtonText);
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  // The picture starts 2 pixels below the caption and takes the rest of the inset area.
  const QRect pictureRect(inner.left(), captionRect.bottom() + 2, inner.width(), inner.bottom() - captionRect.bottom() - 2);
  icon.paint(&p, pictureRect, Qt::AlignCenter, mode);
}

} // namespace brisvane
