// One picture of the image viewer: shown at its natural size when it fits
// the pane, otherwise scaled down to fit with its proportions kept. The
// picture is decoded on a worker thread; meanwhile the pane says
// "Loading…", and a picture that cannot be shown leaves a line that names
// the file and the reason.
#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

#include <atomic>
#include <memory>

#include "ui/content/PictureLoad.h"

namespace brisvane {

class ImagePane final : public QWidget {
  Q_OBJECT
public:
  explicit ImagePane(QWidget *parent = nullptr);
  // Cancels a decode still running without waiting for it.
  ~ImagePane() override;

  // Starts decoding the picture at `path`, scaled down to `bound` when it
  // is larger; loaded() follows.
  void load(const QString &path, const QSize &bound);
  // Stops a decode still running; the pane stays empty.
  void cancel();
  void clear();

  bool isLoading() const { return loading_; }
  bool isEmpty() const { return image_.isNull(); }
  // What the pane says instead of a picture: "Loading…", why the picture
  // cannot be shown, or nothing.
  const QString &hint() const { return hint_; }
  QSize naturalSize() const { return natural_; }   // the picture's own size
  QSize decodedSize() const { return image_.size(); }
  // The size the picture is drawn at in the pane as it is now.
  QSize shownSize() const;

signals:
  // The decode has ended: the picture is shown, or the hint says why not.
  void loaded();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void finished();

  QImage image_;
  QSize natural_;
  QString path_;
  QString hint_;
  bool loading_ = false;
  std::shared_ptr<std::atomic<bool>> cancel_;
  QFutureWatcher<LoadedPicture> *watcher_ = nullptr;
};

} // namespace brisvane
