// Decoding one picture of the image viewer, meant to run off the window's
// thread. Only a regular file is opened: a FIFO would block the read for
// ever and a device can act on being read. A picture larger than the bound
// is decoded already scaled down to it, so a huge image never needs its full
// size in memory, and setting the cancel flag stops the decoder at its next
// read of the file.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

namespace brisvane {

struct LoadedPicture {
  QImage image;    // null when the picture cannot be shown
  QSize natural;   // the picture's own size, turned as it is shown
  QString failure; // why it cannot be shown ("Not a regular file", ...)
  bool cancelled = false;
};

LoadedPicture loadPicture(const QString &path, const QSize &bound, const std::atomic<bool> &cancel);

} // namespace brisvane
