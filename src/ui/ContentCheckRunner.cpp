/*
 * Runs ComparePairContents on a Qt thread-pool worker and reports back through signals. start
 * builds the request and hands it to the worker, which posts progress texts back to the GUI
 * thread. The watcher's finished signal clears the busy flag and emits finished, after which
 * takeResult hands over the outcome.
 */
#include "ui/ContentCheckRunner.h"

#include <QtConcurrent/QtConcurrentRun>

namespace brisvane {

ContentCheckRunner::ContentCheckRunner(QObject *parent) : QObject(parent) {
  connect(&watcher_, &QFutureWatcher<PairContentsResult>::finished, this, [this] {
    running_ = false;
    emit finished();
  });
}

// Raising the flag asks the worker to stop; waiting keeps it from calling back into an object
// already destroyed.
ContentCheckRunner::~ContentCheckRunner() {
  cancel_ = true;
  watcher_.waitForFinished();
}

void ContentCheckRunner::start(ContentPairs pairs, const std::string &leftRoot, const std::string &rightRoot,
                               const DisplayFormat &format) {
  // A second start while one is still running is ignored rather than queued.
  if (running_)
    return;
  running_ = true;
  cancel_ = false;
  pairs_ = std::make_shared<const ContentPairs>(std::move(pairs));
  emit progressText(QString::fromStdString(contentProgressText({0, pairs_->pairs.size(), 0}, format)));
  // The object outlives the worker (its destructor waits), so the worker may
  // post progress to it; a queued call still pending at destruction is dropped.
  watcher_.setFuture(QtConcurrent::run([this, pairs = pairs_, leftRoot, rightRoot, format] {
    PairContentsRequest request;
    request.leftRoot = leftRoot;
    request.rightRoot = rightRoot;
    request.pairs = pairs->pairs;
    request.cancel = &cancel_;
    request.progress = [this, format](const PairProgress &p) {
      const QString text = QString::fromStdString(contentProgressText(p, format));
      // The callback runs on the worker thread, so the signal is emitted from the GUI thread
      // through a queued call.
      QMetaObject::invokeMethod(this, [this, text] { emit progressText(text); }, Qt::QueuedConnection);
    };
    return ComparePairContents(request);
  }));
}

// Moves the single result out of the future; call it once, after finished.
PairContentsResult ContentCheckRunner::takeResult() { return watcher_.future().takeResult(); }

} // namespace brisvane
