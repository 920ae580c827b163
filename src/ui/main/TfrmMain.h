// The main window: folder boxes, options, the comparison grid, the totals
// panels, the status bar and the menus. It owns the widgets and wires the
// actions; the command families (ui/commands) hold the commands and reach
// the window through CommandHost. The comparison runs on a worker thread;
// while it runs the commands that would start another one are disabled.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

#include "engine/Comparison.h"
#include "engine/Side.h"
#include "fileops/FileOpContext.h"
#include "fileops/TransferFiles.h"
#include "ui/commands/CommandHost.h"
#include "ui/commands/FileOpTexts.h"
#include "ui/commands/ReportDialogs.h"
#include "ui/commands/RunCommands.h"
#include "ui/commands/SettingsCommands.h"
#include "ui/main/OptionControls.h"
#include "ui/settings/Preferences.h"
#include "ui/settings/RegistryStore.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QProcess;
class QRadioButton;
class QToolButton;

namespace brisvane {

class ContentCommands;
class ExcludeCommands;
class FileCommands;
class GridModel;
class GridView;
class HistoryBox;
class MessageSink;
class ReportCommands;
class SelectionCommands;
class SkinEngine;
class StatusPanels;
class StatusRelay;
class TfrmFindFile;


class TfrmMain final : public QMainWindow, private CommandHost {
  Q_OBJECT
public:
  explicit TfrmMain(const QString &storePath = RegistryStore::defaultPath(), QWidget *parent = nullptr);
  ~TfrmMain() override;

  // Shows the skin notice unless suppressed, then the window in the
  // remembered state (normal, minimised, maximised).
  void showRestored();

  void setMessageSink(MessageSink *sink);
  void setFolderPicker(FolderPicker picker);
  void setColourPicker(ColourPicker picker);
  void setSaveFilePicker(SaveFilePicker picker);
  void setPrinterSetup(PrinterSetup setup);
  void setFileOpener(FileOpener opener);
  // Reads a side's tree for a comparison (tests put in readers that fail).
  void setSideReader(SideReader reader);

  // Run-time state other parts read.
  Side ActiveSide() const override { return activeSide_; }
  Comparison &comparison() override { return comparison_; }
  const Preferences &preferences() const override { return prefs_; }
  bool isRunning() const override;
  bool isChangingFiles() const { return fileBusy_; }
  QString requestedSkinFile() const { return requestedSkinFile_; }
  int skinsInstallResult() const { return skinsResult_; }
  // The skins companion is still filling the skins folder.
  bool isInstallingSkins() const { return !skinsCompanion_.isNull(); }
  GridView *grid() const override { return grid_; }
  GridModel *gridModel() const override { return gridModel_; }
  SkinEngine *skinEngine() const { return skinEngine_; }
  SpecsTable &specsTable();
  StatusPanels *statusBarPanels() const override { return statusBar_; }

  // The command families.
  RunCommands &runCommands() { return *run_; }
  FileCommands &fileCommands() { return *file_; }
  ReportCommands &reportCommands() { return *reports_; }
  ContentCommands &contentCommands() { return *content_; }
  SelectionCommands &selectionCommands() { return *selection_; }
  SettingsCommands &settingsCommands() { return *settings_; }

  void ClearGrid() override;
  void LoadPreferences() override;

  // Sets which items show for the current row and opens the grid's menu.
  void showGridMenu(const QPoint &at);

signals:
  // A comparison or re-read has been installed (or cancelled).
  void comparisonFinished();
  // An export or a print job has ended (its status and messages are shown).
  void reportFinished();
  // The rows are in the order the sort controls name.
  void gridSorted();
  // The skins companion has ended (skinsInstallResult() says how).
  void skinsInstalled();

protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // CommandHost: what the command families reach of the window.
  QWidget *window() override { return this; }
  StatusRelay &statusRelay() override { return *relay_; }
  MessageSink &messages() override { return *messages_; }
  const DisplayFormat &displayFormat() const override;
  void setRunning(bool running) override;
  void setFileWorkBusy(bool busy) override;
  void closeIfAskedDuringWork() override;
  bool commandsBlocked() const override;
  int currentGridRow() const override;
  void selectGridRow(int row) override;
  QString totalsPanelText(Side side) const override;
  void showUnreadableFolders() override;

  void createControls();
  void createMenus();
  void connectHandlers();
  void setUpGrid();
  void layOutPanels();
  void sizeNameColumns();

  // Rests or wakes the commands that would change the rows.
  void showRunState(bool running);
  void findFile();
  void setActiveSide(Side side);
  void searchGrid(const QString &text, bool nameOnly);
  void applySkinAndGridLines();

  void createGridMenu();
  void connectFileCommands();

  void restoreWindowState();
  // Writes the remembered state once per showing of the window: on close,
  // hide (minimise) and destruction, whichever comes first.
  void saveWindowState();

  RegistryStore store_;
  Preferences prefs_;
  Comparison comparison_;
  std::unique_ptr<MessageSink> ownSink_;
  MessageSink *messages_ = nullptr;
  bool fileBusy_ = false;                  // file work is running
  bool closeAfterFileWork_ = false;        // Close was asked meanwhile
  QList<QPointer<QAction>> pausedActions_; // disabled while it runs
  StatusRelay *relay_ = nullptr;
  bool shownOnce_ = false;
  bool stateSaved_ = false;  // saved since the window was last shown
  Side activeSide_ = Side::Left;
  int restoredState_ = 0;
  int skinsResult_ = -1;
  QPointer<QProcess> skinsCompanion_; // while it runs
  QString requestedSkinFile_;
  SkinEngine *skinEngine_ = nullptr;            // styles every window
  QPointer<TfrmFindFile> findFileWindow_;
  OptionControls options_;
  RunCommands *run_ = nullptr;
  ExcludeCommands *exclude_ = nullptr;
  FileCommands *file_ = nullptr;
  SettingsCommands *settings_ = nullptr;
  ReportCommands *reports_ = nullptr;
  SelectionCommands *selection_ = nullptr;
  ContentCommands *content_ = nullptr;

  // Controls by role; their object names are the designer's names.
  QFrame *commandPanel = nullptr, *folderPanel = nullptr, *totalsPanel = nullptr, *sortPanel = nullptr;
  QToolButton *compareButton = nullptr, *copyButton = nullptr, *moveButton = nullptr, *deleteButton = nullptr,
              *synchButton = nullptr, *printButton = nullptr;
  QToolButton *leftBrowseButton = nullptr, *leftUpButton = nullptr, *rightBrowseButton = nullptr, *rightUpButton = nullptr;
  QLabel *leftTotalsLabel = nullptr, *rightTotalsLabel = nullptr;
  GridView *grid_ = nullptr;
  GridModel *gridModel_ = nullptr;
  StatusPanels *statusBar_ = nullptr;
  QMenu *gridMenu = nullptr;
  QAction *Open2 = nullptr, *Copy2 = nullptr, *Move2 = nullptr, *Delete2 = nullptr, *Rename2 = nullptr,
          *ChangeDateTime2 = nullptr, *Properties2 = nullptr;
  // The content tools' items, wired by ContentCommands.
  QAction *VersionInfo2 = nullptr, *CRCCheck2 = nullptr, *TextFileCompare2 = nullptr, *ViewImage1 = nullptr;
  QAction *compareAction = nullptr, *findFileAction = nullptr, *preferencesAction = nullptr, *exitAction = nullptr,
          *contentsAction = nullptr, *aboutAction = nullptr, *saveSpecAction = nullptr, *retrieveSpecAction = nullptr,
          *selectSkinAction = nullptr;
  QList<QAction *> selectionActions_;
  QList<QAction *> reportActions_; // print and the two exports
};

} // namespace brisvane
