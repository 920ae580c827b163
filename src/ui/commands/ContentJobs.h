// Runs the file reading of the grid's content commands (checksums, the
// binary test) on a worker thread, one job at a time, with the busy cursor
// shown; the window keeps painting and answering meanwhile.
#pragma once

#include <QFutureWatcher>
#include <QCursor>
#include <QGuiApplication>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

namespace brisvane {

class ContentJobs final : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~ContentJobs() override {
    // The jobs only read files; waiting keeps them from outliving the window.
    for (QFutureWatcherBase *w : findChildren<QFutureWatcherBase *>())
      w->waitForFinished();
  }

  bool busy() const { return busy_; }

  // Runs `work` on a worker thread and then `done` with its result on this
  // object's thread. Refused (false) while another job runs.
  template <typename Result> bool run(std::function<Result()> work, std::function<void(Result)> done) {
    if (busy_)
      return false;
    busy_ = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    auto *watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done = std::move(done)] {
      Result result = watcher->result();
      watcher->deleteLater();
      busy_ = false;
      QGuiApplication::restoreOverrideCursor();
      done(std::move(result));
      emit finished();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
    return true;
  }

signals:
  // A job's result has been handled.
  void finished();

private:
  bool busy_ = false;
};

} // namespace brisvane
