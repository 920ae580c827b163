/*
 * Holds one decoded picture for the image viewer. load decodes it, scaled down when needed, and
 * records its natural size. shownSize derives the drawing size from that and the widget's size,
 * and paintEvent draws the picture centred at that size.
 */
#include "ui/ImagePane.h"

#include <QImageReader>
#include <QPainter>

namespace brisvane {

ImagePane::ImagePane(QWidget *parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setMinimumSize(1, 1);
}

bool ImagePane::load(const QString &path, const QSize &bound) {
  // Clearing first means a failed load leaves the pane empty.
  clear();
  QImageReader reader(path);
  reader.setAutoTransform(true);
  // The size as stored; turning by EXIF orientation comes after scaling.
  const QSize stored = reader.size();
  if (stored.isValid() && (stored.width() > bound.width() || stored.height() > bound.height()))
    reader.setScaledSize(stored.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  QImage image = reader.read();
  if (image.isNull())
    return false;
  image_ = std::move(image);
  // A 90-degree EXIF turn swaps the sides, so 4000x3000 stored counts as 3000x4000; without a
  // stored size the decoded size stands in.
  natural_ = stored.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90)
                 ? stored.transposed()
                 : stored.isValid() ? stored : image_.size();
  update();
  return true;
}

void ImagePane::clear() {
  image_ = QImage();
  natural_ = QSize();
  update();
}

QSize ImagePane::shownSize() const {
  if (image_.isNull())
    return {};
  if (natural_.width() <= width() && natural_.height() <= height())
    return natural_;
  // A picture too big for the pane is scaled into the pane's size, and is never enlarged.
  return natural_.scaled(size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void ImagePane::paintEvent(QPaintEvent *) {
  if (image_.isNull())
    return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSize shown = shownSize();
  const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
  painter.drawImage(target, image_);
}

} // namespace brisvane
