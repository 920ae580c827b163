// The progress of a file command: the worker counts files and names the
// current one; a dialog with Cancel appears once the work has taken half a
// second and shows them. Cancel stops between files: the file being copied
// is finished, or rolled back by the copy itself. Folder work counts folders
// the same way.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

class QProgressDialog;
class QWidget;

namespace brisvane {

// What the counts count.
enum class WorkItems { Files, Folders };

// Shared by the worker (writes) and the window (reads).
class FileWorkState {
public:
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> total{0};
  std::atomic<bool> cancel{false};

  void setCurrent(std::string name);
  std::string current();

private:
  std::mutex mutex_;
  std::string current_;
};

class FileWorkProgress final : public QObject {
  Q_OBJECT
public:
  // The dialog opens over `window`.
  FileWorkProgress(QWidget *window, const QString &title, FileWorkState &state, WorkItems items = WorkItems::Files);
  ~FileWorkProgress() override;
  // Asks the work to stop (the window's Close does so too).
  void cancel();

  // Hides the dialog while a question about the work is open.
  class Pause {
  public:
    explicit Pause(FileWorkProgress *progress);
    ~Pause();
    Pause(const Pause &) = delete;
    Pause &operator=(const Pause &) = delete;

  private:
    FileWorkProgress *progress_;
  };

private:
  void refresh();

  QWidget *window_;
  QString title_;
  FileWorkState &state_;
  WorkItems items_;
  QTimer timer_;
  QPointer<QProgressDialog> dialog_;
  int ticks_ = 0;
  int paused_ = 0;
};

} // namespace brisvane
