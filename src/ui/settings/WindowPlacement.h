// Where the main window opens: its stored normal position pulled back onto
// the present screen, or centred on the first run.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

namespace brisvane {

// The stored values; -1 means not stored.
struct StoredPlacement {
  int left = -1, top = -1, width = -1, height = -1;
  QString screenRes; // "1024x768", empty when not stored
};

QString screenResText(const QSize &screen);

// designed: the window's designed rectangle (its size counts).
QRect placeWindow(const StoredPlacement &stored, const QRect &designed, const QSize &screen);

} // namespace brisvane
