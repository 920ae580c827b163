/*
 * Turns stored window values into the main window's opening rectangle. When nothing is stored, the
 * window is centred at its designed size; otherwise it takes the stored size and position, kept on
 * the present screen.
 */
#include "ui/settings/WindowPlacement.h"

namespace brisvane {

QString screenResText(const QSize &screen) {
  return QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
}

QRect placeWindow(const StoredPlacement &s, const QRect &designed, const QSize &screen) {
  const int sw = screen.width(), sh = screen.height();
  // When all four values are -1 the window is centred; for example, screen 1024x768 and designed
  // 400x300 give 312,234.
  if (s.left == -1 && s.top == -1 && s.width == -1 && s.height == -1)
    return QRect((sw - designed.width()) / 2, (sh - designed.height()) / 2, designed.width(),
                 designed.height());

  QRect r = designed;
  if (s.width != -1)
    r.setWidth(s.width);
  if (s.height != -1)
    r.setHeight(s.height);
  int left = s.left, top = s.top;
  // On a changed resolution the whole window is pulled inside the screen; on the same resolution
  // only 20 pixels must stay visible.
  if (s.screenRes != screenResText(screen)) {
    if (left != -1 && left + r.width() > sw)
      left = sw - r.width();
    if (top != -1 && top + r.height() > sh)
      top = sh - r.height();
  } else {
    if (left > sw - 20)
      left = sw - 20;
    if (top > sh - 20)
      top = sh - 20;
  }
  if (s.left != -1)
    r.moveLeft(left < 0 ? 0 : left);
  if (s.top != -1)
    r.moveTop(top < 0 ? 0 : top);
  return r;
}

} // namespace brisvane
