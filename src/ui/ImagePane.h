// One picture of the image viewer: shown at its natural size when it fits
// the pane, otherwise scaled down to fit with its proportions kept.
#pragma once

#include <QImage>
#include <QWidget>

namespace brisvane {

class ImagePane final : public QWidget {
  Q_OBJECT
public:
  explicit ImagePane(QWidget *parent = nullptr);

  // Decodes the picture through Qt's image plugins. A picture larger than
  // `bound` is decoded already scaled down to it, so a huge image never
  // needs its full size in memory. False, leaving the pane empty, when the
  // file cannot be decoded.
  bool load(const QString &path, const QSize &bound);
  void clear();

  bool isEmpty() const { return image_.isNull(); }
  QSize naturalSize() const { return natural_; }   // the picture's own size
  QSize decodedSize() const { return image_.size(); }
  // The size the picture is drawn at in the pane as it is now.
  QSize shownSize() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QImage image_;
  QSize natural_;
};

} // namespace brisvane
