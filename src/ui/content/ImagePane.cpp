/*
 * Decodes a picture on a worker thread through QtConcurrent and draws the result centred in the
 * widget. load() clears the pane, then creates a fresh cancel flag and watcher; finished() takes
 * the result when that watcher reports. cancel() sets the flag, detaches the watcher and drops it,
 * so a decode that was dropped never reaches finished(). While no picture is held, the hint text
 * is drawn in its place.
 */
#include "ui/content/ImagePane.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

namespace brisvane {

ImagePane::ImagePane(QWidget *parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setMinimumSize(1, 1);
}

ImagePane::~ImagePane() { cancel(); }

void ImagePane::load(const QString &path, const QSize &bound) {
  // clear() cancels any decode still running, so only one watcher and one flag are live at a time.
  clear();
  path_ = path;
  loading_ = true;
  hint_ = QStringLiteral("Loading\u2026");
  // The worker owns what it uses: the pane may close before it ends, and a
  // decode is never waited for.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  watcher_ = new QFutureWatcher<LoadedPicture>(this);
  connect(watcher_, &QFutureWatcherBase::finished, this, &ImagePane::finished);
  // The lambda holds its own share of the flag, so the worker can still read it after cancel()
  // resets cancel_.
  watcher_->setFuture(QtConcurrent::run([path, bound, flag = cancel_] { return loadPicture(path, bound, *flag); }));
  update();
}

void ImagePane::cancel() {
  if (cancel_)
    cancel_->store(true);
  cancel_.reset();
  if (watcher_) {
    // Disconnecting first means a decode that ends later never calls finished(), which reads
    // watcher_.
    watcher_->disconnect(this);
    watcher_->deleteLater();
    watcher_ = nullptr;
  }
  if (loading_) {
    loading_ = false;
    hint_.clear();
    update();
  }
}

void ImagePane::finished() {
  LoadedPicture picture = watcher_->result();
  watcher_->deleteLater();
  watcher_ = nullptr;
  cancel_.reset();
  loading_ = false;
  if (picture.image.isNull()) {
    // A cancelled decode leaves no hint; any other failure names the file and the loader's reason.
    hint_ = picture.cancelled ? QString() : QStringLiteral("This picture cannot be shown.\n%1: %2").arg(path_, picture.failure);
  } else {
    hint_.clear();
    image_ = std::move(picture.image);
    natural_ = picture.natural;
  }
  update();
  emit loaded();
}

void ImagePane::clear() {
  cancel();
  image_ = QImage();
  natural_ = QSize();
  hint_.clear();
  path_.clear();
  update();
}

QSize ImagePane::shownSize() const {
  if (image_.isNull())
    return {};
  if (natural_.width() <= width() && natural_.height() <= height())
    return natural_;
  // A picture that fits is drawn 1:1. A 4000x3000 picture in a 400x400 pane scales to 400x300, and
  // never below 1x1.
  return natural_.scaled(size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void ImagePane::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (image_.isNull()) {
    // Drawn as plain text: a file name is never read as markup.
    if (!hint_.isEmpty())
      painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWrapAnywhere, hint_);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSize shown = shownSize();
  const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
  painter.drawImage(target, image_);
}

} // namespace brisvane
