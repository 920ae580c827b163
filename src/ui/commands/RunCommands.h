// The comparison commands of the main window: Compare, re-read on a changed
// option, clear, sort (by the sort panel or a column header), the folder
// boxes' browse and up-one-level buttons, and the totals panels. The
// comparison and the sort run on workers; the outcome comes back through
// `comparisonFinished` and `gridSorted`.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <functional>

#include "engine/Comparison.h"
#include "engine/DisplayFormat.h"
#include "engine/Side.h"
#include "engine/SortGrid.h"

class QLabel;
class QWidget;

namespace brisvane {

class CommandHost;
struct OptionControls;
struct StartOptions;

// Asks for a folder (title, start folder); empty when cancelled.
using FolderPicker = std::function<QString(QWidget *parent, const QString &title, const QString &start)>;

class RunCommands final : public QObject {
  Q_OBJECT
public:
  // The window's panels this family fills: the two totals and the sort
  // panel (usable once a run has completed).
  struct Panels {
    QLabel *leftTotals = nullptr, *rightTotals = nullptr;
    QWidget *sortPanel = nullptr;
  };

  RunCommands(CommandHost &host, OptionControls &options, Panels panels, QObject *parent);

  void setFolderPicker(FolderPicker picker) { folderPicker_ = std::move(picker); }
  // Reads a side's tree for a comparison (tests put in readers that fail).
  void setSideReader(SideReader reader) { sideReader_ = std::move(reader); }

  bool isRunning() const { return running_; }
  // A run has completed: the rows can be sorted.
  bool sortUsable() const { return sortUsable_; }
  // How sizes and dates show; the size unit follows the preferences at each run.
  const DisplayFormat &displayFormat() const { return format_; }

  // The Compare button: shows all rows again, then compares.
  void compare();
  void RunComparison();
  // From the command line: puts the two folders and the given options into
  // the controls (the rest stays as remembered) and compares.
  void compareAtStart(const QString &left, const QString &right, const StartOptions &options);
  // Reads the same folders again for a changed option.
  void RereadComparison();
  void ClearGrid();
  void SortGrid();
  // A click on a column header: sorts as the sort panel's entry for that
  // column would; the same header again reverses the direction.
  void sortByHeader(int column);
  void chooseFolder(Side side);
  void goUpOneLevel(Side side);

  void setRunning(bool running);
  void showTotals(Side side);
  QString totalsText(Side side) const;
  // The status hint of the run: the folders it could not read and what it left out.
  void showUnreadableFolders();
  // Cancels a comparison and waits for it and for a sort still running:
  // both read the window's rows.
  void stopWork();

signals:
  void runningChanged(bool running);
  // A comparison or re-read has been installed (or cancelled).
  void comparisonFinished();
  // The rows are in the order the sort controls name.
  void gridSorted();

private:
  ComparisonInputs currentInputs() const;
  void startBuild(const ComparisonInputs &inputs, bool cancellable);
  void buildFinished();
  void sortFinished();
  void showHistories();
  void clearTotalsPanels();
  void resetSortControls();
  void showSortIndicator(int column);

  CommandHost &host_;
  OptionControls &options_;
  Panels panels_;
  Comparison &comparison_;
  DisplayFormat format_; // from the locale and the preferences
  FolderPicker folderPicker_;
  QFutureWatcher<Result<ComparisonResult>> watcher_;
  SideReader sideReader_ = ReadSide;
  // The rows' sort order, worked out on a worker that reads the grid.
  QFutureWatcher<RowOrder> sortWatcher_;
  bool sorting_ = false;    // from the start of a sort until its rows are in place
  bool sortAgain_ = false;  // the sort controls changed meanwhile
  bool running_ = false;
  bool sortUsable_ = false; // a run has completed
  int sortHeader_ = -1;     // the column whose header shows the sort indicator
};

} // namespace brisvane
