#include "ui/content/PictureLoad.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QIODevice>

#include "engine/RegularFile.h"

namespace brisvane {

namespace {

// The opened file as a device for the decoder; every read first looks at the
// cancel flag and fails once it is set, which ends any decoder quickly.
class CancellableFile final : public QIODevice {
public:
  CancellableFile(RegularFile file, const std::atomic<bool> &cancel) : file_(std::move(file)), cancel_(cancel) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }

  bool isSequential() const override { return false; }
  qint64 size() const override { return static_cast<qint64>(file_.size()); }
  bool seek(qint64 pos) override {
    if (pos < 0 || !QIODevice::seek(pos))
      return false;
    offset_ = pos;
    return true;
  }
  bool readFailed() const { return failed_; }

protected:
  qint64 readData(char *data, qint64 maxSize) override {
    if (cancel_.load(std::memory_order_relaxed))
      return -1;
    const qint64 count = std::min(maxSize, size() - offset_);
    if (count <= 0)
      return 0;
    if (!file_.readAt(static_cast<std::uint64_t>(offset_), data, static_cast<std::size_t>(count))) {
      failed_ = true;
      return -1;
    }
    offset_ += count;
    return count;
  }
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  RegularFile file_;
  const std::atomic<bool> &cancel_;
  qint64 offset_ = 0;
  bool failed_ = false;
};

QString reasonOf(const Error &error) {
  return error.is(Errc::NotReadable) ? QStringLiteral("Not a regular file")
                                     : QString::fromStdString(error.code.message());
}

} // namespace

LoadedPicture loadPicture(const QString &path, const QSize &bound, const std::atomic<bool> &cancel) {
  LoadedPicture out;
  Result<RegularFile> opened = RegularFile::open(QFile::encodeName(path).toStdString());
  if (!opened) {
    out.failure = reasonOf(opened.error());
    return out;
  }
  CancellableFile device(std::move(*opened), cancel);
  // The extension names the format to try first; the contents decide when
  // it names none that Qt knows (".jpe").
  QImageReader reader(&device, QFileInfo(path).suffix().toLower().toLatin1());
  reader.setAutoTransform(true);
  // The size as stored; turning by EXIF orientation comes after scaling.
  const QSize stored = reader.size();
  if (stored.isValid() && (stored.width() > bound.width() || stored.height() > bound.height()))
    reader.setScaledSize(stored.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  QImage image = reader.read();
  if (cancel.load()) {
    out.cancelled = true;
    out.failure = QStringLiteral("Cancelled");
    return out;
  }
  if (image.isNull()) {
    out.failure = device.readFailed() ? QStringLiteral("The file could not be read") : reader.errorString();
    return out;
  }
  out.natural = !stored.isValid()                                                  ? image.size()
                : (reader.transformation() & QImageIOHandler::TransformationRotate90) ? stored.transposed()
                                                                                    : stored;
  out.image = std::move(image);
  return out;
}

} // namespace brisvane
