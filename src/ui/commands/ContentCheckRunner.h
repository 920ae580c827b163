// Runs "Select Different Content" on a worker thread: the pairs' contents
// are compared while the window keeps painting, progress comes back as
// status texts, and a cancel stops the workers within one read block.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "selection/ContentSelection.h"

namespace brisvane {

class ContentCheckRunner final : public QObject {
  Q_OBJECT
public:
  explicit ContentCheckRunner(QObject *parent = nullptr);
  // Cancels a check still running and waits for its workers.
  ~ContentCheckRunner() override;

  bool isRunning() const { return running_; }
  using Done = std::function<void(const ContentPairs &pairs, const Result<PairContentsResult> &result)>;
  // Compares the pairs' files under the two roots and then calls `done` on
  // this object's thread; ignored while running.
  void start(ContentPairs pairs, const std::string &leftRoot, const std::string &rightRoot,
             const DisplayFormat &format, Done done);
  void cancel() { cancel_ = true; }

signals:
  void progressText(const QString &text);

private:
  std::shared_ptr<const ContentPairs> pairs_;
  Done done_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;
  QFutureWatcher<Result<PairContentsResult>> watcher_;
};

} // namespace brisvane
