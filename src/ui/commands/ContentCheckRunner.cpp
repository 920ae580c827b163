#include "ui/commands/ContentCheckRunner.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include "remote/PairDigests.h"
#include "ui/commands/RemoteFileWork.h"

namespace brisvane {

ContentCheckRunner::ContentCheckRunner(QObject *parent) : QObject(parent) {
  connect(&watcher_, &QFutureWatcher<Result<PairContentsResult>>::finished, this, [this] {
    running_ = false;
    const Result<PairContentsResult> result = watcher_.future().takeResult();
    if (done_)
      std::exchange(done_, {})(*pairs_, result);
  });
}

ContentCheckRunner::~ContentCheckRunner() {
  // Only a future still running is waited for: one whose result was taken
  // never reports itself finished again.
  if (running_) {
    cancel_ = true;
    watcher_.waitForFinished();
  }
}

void ContentCheckRunner::start(ContentPairs pairs, const std::string &leftRoot, const std::string &rightRoot,
                               const DisplayFormat &format, Done done) {
  if (running_)
    return;
  running_ = true;
  done_ = std::move(done);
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
      QMetaObject::invokeMethod(this, [this, text] { emit progressText(text); }, Qt::QueuedConnection);
    };
    // A folder on another machine: digests where the files are.
    if (onOtherMachine(leftRoot) || onOtherMachine(rightRoot))
      return comparePairDigests(*windowSshFolders(), leftRoot, rightRoot, pairs->pairs, &cancel_);
    return ComparePairContents(request);
  }));
}


} // namespace brisvane
