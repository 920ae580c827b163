// Runs one report (a CSV or HTML export, or printing) on a worker thread
// while the window keeps painting. A progress dialog with Cancel appears
// once the work has taken a moment and shows the rows done (and the page,
// when printing); the outcome arrives on the window's thread through
// `finished`. The report reads the grid: the window keeps it unchanged
// until then.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <cstddef>
#include <functional>

#include "engine/Result.h"
#include "reports/ReportProgress.h"

class QProgressDialog;
class QWidget;

namespace brisvane {

class ReportJob final : public QObject {
  Q_OBJECT
public:
  using Work = std::function<Result<void>(ReportProgress &)>;
  using Done = std::function<void(const Result<void> &)>;

  // Starts at once; the job deletes itself after `done` has run.
  static ReportJob *start(QWidget *window, const QString &title, std::size_t rowCount, Work work, Done done);

  // Asks the work to stop; `done` then gets Errc::Cancelled.
  void cancel();

private:
  ReportJob(QWidget *window, const QString &title, std::size_t rowCount, Done done);
  ~ReportJob() override;
  void refresh();
  void end();

  QWidget *window_;
  QString title_;
  std::size_t rowCount_;
  Done done_;
  ReportProgress progress_;
  QThreadPool worker_; // one thread, at a lower priority than the window's
  QFutureWatcher<Result<void>> watcher_;
  QTimer timer_;
  QPointer<QProgressDialog> dialog_;
  int ticks_ = 0;
  bool ended_ = false; // the worker has returned (its result is taken)
};

} // namespace brisvane
