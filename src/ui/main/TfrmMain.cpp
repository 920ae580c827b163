/*
 * Builds the main window: the tool buttons, option boxes, folder row, sort panel, grid, totals and
 * status bar, the menus, and the command objects that do the work. The constructor's order
 * matters. Commands that createControls uses come before it, those that need its widgets after it,
 * and connectHandlers comes last so the setup steps fire no handlers. Afterwards, signals carry
 * events to the commands. The window itself lays out panels on resize, blocks grid input while
 * files are being changed, saves its state on hide, minimise and close, and holds a close back
 * until file work has stopped.
 */
#include "ui/main/TfrmMain.h"
#include "ui/commands/RemoteFileWork.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/GridLayout.h"
#include "remote/SshFolders.h"
#include "ui/app/ProgramFiles.h"
#include "ui/commands/ContentCommands.h"
#include "ui/commands/ExcludeCommands.h"
#include "ui/commands/FileCommands.h"
#include "ui/commands/ReportCommands.h"
#include "ui/commands/SelectionCommands.h"
#include "ui/commands/SettingsCommands.h"
#include "ui/widgets/CaptionButton.h"
#include "ui/widgets/CutTextHint.h"
#include "ui/main/GridModel.h"
#include "ui/main/ReleaseOnWorker.h"
#include "ui/main/GridView.h"
#include "ui/app/HelpViewer.h"
#include "ui/widgets/HistoryBox.h"
#include "ui/main/MainLayout.h"
#include "ui/widgets/MessageSink.h"
#include "ui/settings/SkinsInstall.h"
#include "ui/settings/SkinEngine.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/StatusRelay.h"
#include "ui/fileops/TfrmFindFile.h"

namespace brisvane {

namespace {

// The designed client size, also used as the window's minimum size.
constexpr int kDesignedWidth = 797;
constexpr int kDesignedHeight = 512;
// Width of the sort panel, which layOutPanels centres under the folder row.
constexpr int kSortPanelWidth = 361;

// Gives the widget the object name that the stored settings and the tests find it by, and returns
// it so creation and naming fit on one line.
template <typename W> W *named(W *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// The big tool buttons are 70 by 60 at y 4. Callers space them 71 apart from x 2 (2, 73, ... 357),
// leaving a 1-pixel gap.
QToolButton *bigButton(QWidget *parent, const char *name, const QString &caption, QStyle::StandardPixmap icon,
                       int x) {
  auto *b = named(new CaptionButton(parent), name);
  b->setText(caption);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setIconSize(QSize(24, 24));
  b->setGeometry(x, 4, 70, 60);
  return b;
}

QToolButton *smallButton(QWidget *parent, const char *name, const QString &hint, QStyle::StandardPixmap icon) {
  auto *b = named(new QToolButton(parent), name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolTip(hint);
  // Only the size is set here. layOutPanels moves these buttons on every resize of the folder row.
  b->resize(24, 22);
  return b;
}

HistoryBox *folderBox(QWidget *parent, const char *name, const QString &hint) {
  auto *c = named(new HistoryBox(parent), name);
  c->setToolTip(hint);
  return c;
}

} // namespace

TfrmMain::TfrmMain(const QString &storePath, QWidget *parent)
    : QMainWindow(parent), store_(storePath), ownSink_(std::make_unique<MessageBoxSink>(this)),
      messages_(ownSink_.get()) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral(" Brisvane"));
  // Tahoma where it exists, else a narrow face of similar width, so the
  // designed column widths hold their texts.
  QFont font;
  // The families are tried in this order, and the first one present is used.
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans Narrow"),
                    QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Arial")});
  font.setPointSize(8);
  setFont(font);
  // Wide enough at first for the Exclude box right of the options.
  resize(ExcludeCommands::kPanelLeft + ExcludeCommands::kPanelWidth, kDesignedHeight);
  // Narrower, the name columns shrink to nothing and the tool bar is cut.
  setMinimumSize(kDesignedWidth, kDesignedHeight);

  relay_ = new StatusRelay(this);
  skinEngine_ = new SkinEngine(this);
  // ExcludeCommands and SettingsCommands are made before createControls, which calls
  // exclude_->createControls to add the Exclude controls to the command panel.
  exclude_ = new ExcludeCommands(*this, options_, this);
  settings_ = new SettingsCommands(*this, options_, store_, prefs_, *skinEngine_, this);
  installHelpKey();
  createControls();
  // RunCommands takes the totals labels and the sort panel, so it must follow createControls.
  // FileCommands takes run_, so it comes after it.
  run_ = new RunCommands(*this, options_, {leftTotalsLabel, rightTotalsLabel, sortPanel}, this);
  file_ = new FileCommands(*this, options_, *run_, this);
  reports_ = new ReportCommands(*this, options_, this);
  selection_ = new SelectionCommands(*this, this);
  content_ = new ContentCommands(*this, this);
  // The menus connect to reports_ and selection_, so those must exist by now.
  createMenus();
  store_.load();
  restoreWindowState();

  // Folders on other machines: ssh asks for a password or passphrase
  // through the small askpass companion's window.
  comparison_.setFolderAccess(windowSshFolders());
  run_->setSideReader(comparison_.sideReader());
  // Rows that the comparison lets go are passed to releaseOnWorker, so they are freed on a pool
  // thread instead of the window's.
  comparison_.setRowsRelease([](ComparisonGrid rows) { releaseOnWorker(std::move(rows)); });

  // Creation steps.
  options_.displayFilterBox->setCurrentIndex(0);
  activeSide_ = Side::Left;
  // Comes after run_ exists, because the model's format is taken from run_'s display format.
  setUpGrid();
  LoadPreferences();
  // The skins arrive while the window starts; the remembered one is put on
  // again once they are there.
  skinsCompanion_ = startSkinsInstall(QCoreApplication::applicationDirPath(), tempFolder(), this, [this](int result) {
    // The result is kept in every case. Any value other than -1 puts the skin and grid lines on,
    // and skinsInstalled is emitted either way.
    skinsResult_ = result;
    if (result != -1)
      applySkinAndGridLines();
    emit skinsInstalled();
  });

  // Connected last. The setCurrentIndex(0) on the display filter above runs before the link to
  // RereadComparison exists, so it starts no re-read.
  connectHandlers();
}

TfrmMain::~TfrmMain() {
  // The companion finishes writing the skins rather than leave half a file.
  if (skinsCompanion_)
    skinsCompanion_->waitForFinished(5000);
  // Runs whether the wait for the companion ended or ran its full 5000 ms.
  saveWindowState();
  run_->stopWork();
}

// A null sink puts back the window's own message-box sink.
void TfrmMain::setMessageSink(MessageSink *sink) { messages_ = sink ? sink : ownSink_.get(); }
void TfrmMain::setFolderPicker(FolderPicker picker) { run_->setFolderPicker(std::move(picker)); }
void TfrmMain::setSideReader(SideReader reader) { run_->setSideReader(std::move(reader)); }
bool TfrmMain::isRunning() const { return run_->isRunning(); }
const DisplayFormat &TfrmMain::displayFormat() const { return run_->displayFormat(); }
void TfrmMain::ClearGrid() { run_->ClearGrid(); }
QString TfrmMain::totalsPanelText(Side side) const { return run_->totalsText(side); }
void TfrmMain::showUnreadableFolders() { run_->showUnreadableFolders(); }
void TfrmMain::setRunning(bool running) { run_->setRunning(running); }

void TfrmMain::setColourPicker(ColourPicker picker) { settings_->setColourPicker(std::move(picker)); }
void TfrmMain::setSaveFilePicker(SaveFilePicker picker) { reports_->setSaveFilePicker(std::move(picker)); }
void TfrmMain::setPrinterSetup(PrinterSetup setup) { reports_->setPrinterSetup(std::move(setup)); }
void TfrmMain::setFileOpener(FileOpener opener) {
  // reports_ gets a copy first, because file_ then takes the opener by move.
  reports_->setFileOpener(opener);
  file_->setFileOpener(std::move(opener));
}
SpecsTable &TfrmMain::specsTable() { return settings_->specsTable(); }

void TfrmMain::createControls() {
  auto *central = new QWidget(this);
  // The panels are stacked with no margins or spacing. Only the grid, added with stretch 1, takes
  // extra height.
  auto *column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(central);

  commandPanel = named(new QFrame(central), "Panel1");
  commandPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Fixed height, with the children placed at absolute positions.
  commandPanel->setFixedHeight(69);
  compareButton = bigButton(commandPanel, "cmdCompare", QStringLiteral("Compare"), QStyle::SP_FileDialogContentsView, 2);
  copyButton = bigButton(commandPanel, "cmdCopy", QStringLiteral("Copy"), QStyle::SP_DialogSaveButton, 73);
  moveButton = bigButton(commandPanel, "cmdMove", QStringLiteral("Move"), QStyle::SP_ArrowRight, 144);
  deleteButton = bigButton(commandPanel, "cmdDelete", QStringLiteral("Delete"), QStyle::SP_TrashIcon, 215);
  synchButton = bigButton(commandPanel, "cmdSynch", QStringLiteral("Synch"), QStyle::SP_BrowserReload, 286);
  printButton = bigButton(commandPanel, "cmdPrint", QStringLiteral("Print"), QStyle::SP_FileIcon, 357);
  for (QToolButton *later : {copyButton, moveButton, deleteButton, synchButton})
    later->setEnabled(false);

  auto *options = named(new QWidget(commandPanel), "Panel4");
  // The options block starts at x 427, where the last tool button ends (357 + 70).
  options->setGeometry(427, 1, 370, 66);
  auto *displayFilterLabel = new QLabel(QStringLiteral("Display Filter"), options);
  displayFilterLabel->move(2, 3);
  options_.displayFilterBox = named(new QComboBox(options), "cboDisplay");
  // Items are added in enum order, so a box index equals its DisplayFilter value.
  for (int i = 0; i < kDisplayFilterCount; ++i)
    options_.displayFilterBox->addItem(QString::fromLatin1(displayFilterText(static_cast<DisplayFilter>(i))));
  options_.displayFilterBox->setMaxVisibleItems(kDisplayFilterCount);
  options_.displayFilterBox->setGeometry(2, 18, 160, 22);
  auto *fileSpecLabel = new QLabel(QStringLiteral("File Specifications"), options);
  fileSpecLabel->move(170, 3);
  options_.fileSpecBox = named(new HistoryBox(options), "cboFilespec");
  options_.fileSpecBox->setEditText(QStringLiteral("*.*"));
  // The hint has a newline, so it shows on two lines.
  options_.fileSpecBox->setToolTip(QStringLiteral("Multiple file specifications may be entered,\nseparated by semicolons."));
  options_.fileSpecBox->setGeometry(170, 18, 190, 22);
  options_.subfoldersBox = named(new QCheckBox(QStringLiteral("Include subdirectories"), options), "chkSub");
  options_.subfoldersBox->setGeometry(2, 43, 160, 20);
  auto *levelsLabel = new QLabel(QStringLiteral("Levels"), options);
  levelsLabel->move(170, 46);
  options_.levelsBox = named(new QComboBox(options), "cboLevels");
  // Index 0 is All and index n is n levels, up to 8.
  options_.levelsBox->addItem(QStringLiteral("All"));
  for (int i = 1; i <= 8; ++i)
    options_.levelsBox->addItem(QString::number(i));
  options_.levelsBox->setGeometry(210, 43, 60, 22);
  // Puts the Exclude controls on the command panel. exclude_ was created before this call for that
  // reason.
  exclude_->createControls(commandPanel);

  folderPanel = named(new QFrame(central), "Panel2");
  folderPanel->setFixedHeight(53);
  options_.leftFolderBox = folderBox(folderPanel, "cboDir1", QStringLiteral("Left Folder"));
  leftBrowseButton = smallButton(folderPanel, "btnBrowse1", QStringLiteral("Select Left Directory"), QStyle::SP_DirOpenIcon);
  leftUpButton = smallButton(folderPanel, "btnUpLevel1", QStringLiteral("Up One Level"), QStyle::SP_FileDialogToParent);
  options_.rightFolderBox = folderBox(folderPanel, "cboDir2", QStringLiteral("Right Folder"));
  rightBrowseButton = smallButton(folderPanel, "btnBrowse2", QStringLiteral("Select Right Directory"), QStyle::SP_DirOpenIcon);
  rightUpButton = smallButton(folderPanel, "btnUpLevel2", QStringLiteral("Up One Level"), QStyle::SP_FileDialogToParent);

  sortPanel = named(new QFrame(folderPanel), "pnlSort");
  sortPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // Only the size is set here. layOutPanels places the panel, centred, on each resize.
  sortPanel->resize(kSortPanelWidth, 25);
  auto *sortLabel = new QLabel(QStringLiteral(" Sort by"), sortPanel);
  sortLabel->setGeometry(2, 3, 44, 19);
  options_.sortOrderBox = named(new QComboBox(sortPanel), "cboSort");
  for (int i = 0; i < kSortOrderCount; ++i)
    options_.sortOrderBox->addItem(QString::fromLatin1(sortOrderText(static_cast<SortOrder>(i))));
  options_.sortOrderBox->setGeometry(48, 2, 140, 21);
  options_.ascendingButton = named(new QRadioButton(QStringLiteral("Ascending"), sortPanel), "optAscending");
  options_.ascendingButton->setGeometry(194, 3, 80, 19);
  options_.ascendingButton->setChecked(true);
  options_.descendingButton = named(new QRadioButton(QStringLiteral("Descending"), sortPanel), "optDescending");
  options_.descendingButton->setGeometry(276, 3, 84, 19);
  // The sort panel starts disabled and is handed to RunCommands at construction.
  sortPanel->setEnabled(false);

  grid_ = named(new GridView(central), "Grid1");
  gridModel_ = new GridModel(comparison_, this);
  grid_->setModel(gridModel_);
  // Lets the hidden row header reserve room for every row before the model shows them in steps.
  connect(gridModel_, &GridModel::rowsComing, grid_, &GridView::expectRows);

  totalsPanel = named(new QFrame(central), "Panel3");
  totalsPanel->setFixedHeight(27);
  leftTotalsLabel = named(new QLabel(totalsPanel), "pnlStat1");
  rightTotalsLabel = named(new QLabel(totalsPanel), "pnlStat2");
  for (QLabel *stat : {leftTotalsLabel, rightTotalsLabel}) {
    stat->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    showWholeTextWhenCut(stat);
  }

  statusBar_ = new StatusPanels(central);

  column->addWidget(commandPanel);
  column->addWidget(folderPanel);
  column->addWidget(grid_, 1);
  column->addWidget(totalsPanel);
  column->addWidget(statusBar_);

  // Resizes of the folder row and the grid, and input to the grid and its viewport, pass through
  // eventFilter.
  folderPanel->installEventFilter(this);
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);
}

void TfrmMain::createMenus() {
  // Shows an entry greyed out. The entries passed to it are not kept in any member.
  auto later = [](QAction *a) { a->setEnabled(false); };
  // An empty key sequence leaves the entry without a shortcut. The object name is the one the
  // settings and tests use.
  auto entry = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &key = {}) {
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    return a;
  };

  QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
  compareAction = entry(file, "Compare1", QStringLiteral("&Compare"), Qt::Key_F4);
  // Kept together so that showRunState can disable all three reports during a run: index 0 prints,
  // 1 exports to CSV and 2 to HTML.
  reportActions_ = {entry(file, "Print1", QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P)),
                    entry(file, "ExporttoCSVFile1", QStringLiteral("&Export to CSV File"), QKeySequence(Qt::CTRL | Qt::Key_E)),
                    entry(file, "ExporttoHTML1", QStringLiteral("Export to &HTML"))};
  connect(reportActions_[0], &QAction::triggered, reports_, &ReportCommands::printListing);
  connect(reportActions_[1], &QAction::triggered, reports_, &ReportCommands::exportToCsv);
  connect(reportActions_[2], &QAction::triggered, reports_, &ReportCommands::exportToHtml);
  file->addSeparator();
  findFileAction = entry(file, "FindFile1", QStringLiteral("&Find File"), QKeySequence(Qt::CTRL | Qt::Key_L));
  later(entry(file, "FindEmptySubdirectories1", QStringLiteral("Find Empty &Subdirectories")));
  file->addSeparator();
  saveSpecAction = entry(file, "SaveSpecification1", QStringLiteral("Save Specification"));
  retrieveSpecAction = entry(file, "RetrieveSpecification1", QStringLiteral("Retrieve Specification"));
  file->addSeparator();
  preferencesAction = entry(file, "Preferences1", QStringLiteral("Pre&ferences"));
  selectSkinAction = entry(file, "SelectSkin1", QStringLiteral("Select S&kin"), Qt::Key_F12);
  file->addSeparator();
  exitAction = entry(file, "Exit1", QStringLiteral("E&xit"));

  QMenu *actions = menuBar()->addMenu(QStringLiteral("&Actions"));
  later(entry(actions, "Copy1", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_F8)));
  later(entry(actions, "Move1", QStringLiteral("&Move"), QKeySequence(Qt::CTRL | Qt::Key_F7)));
  later(entry(actions, "Delete1", QStringLiteral("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_Delete)));
  later(entry(actions, "ChangeDateTime1", QStringLiteral("Change &Date/Time"), QKeySequence(Qt::CTRL | Qt::Key_D)));
  actions->addSeparator();
  later(entry(actions, "CopyAnywhere1", QStringLiteral("Co&py Anywhere"), QKeySequence(Qt::SHIFT | Qt::Key_F8)));
  later(entry(actions, "MoveAnywhere1", QStringLiteral("Mo&ve Anywhere"), QKeySequence(Qt::SHIFT | Qt::Key_F7)));
  actions->addSeparator();
  QAction *synch = entry(actions, "Synchronize1", QStringLiteral("&Synchronize"), QKeySequence(Qt::CTRL | Qt::Key_S));
  // Menu hints show as tool tips: the status bar keeps its panels for progress.
  synch->setToolTip(QStringLiteral("Copy missing and/or newer files in both directions"));
  // Without this, the menu would not show the hint set above.
  actions->setToolTipsVisible(true);
  later(synch);

  QMenu *selections = menuBar()->addMenu(QStringLiteral("&Selections"));
  // One Selections entry: its object name, its caption with & accelerator, its shortcut, and the
  // rule passed to selectByRule.
  struct Sel {
    const char *name;
    const char *caption;
    QKeySequence key;
    SelectionCommand command;
  };
  const Sel bulk[] = {
      {"SelectAll1", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A), SelectionCommand::SelectAll},
      {"UnselectAll1", "&Unselect All", QKeySequence(Qt::CTRL | Qt::Key_U), SelectionCommand::UnselectAll},
      {"ReverseSelection1", "&Reverse Selection", QKeySequence(Qt::CTRL | Qt::Key_R),
       SelectionCommand::ReverseSelection},
  };
  for (const Sel &s : bulk) {
    QAction *a = entry(selections, s.name, QString::fromLatin1(s.caption), s.key);
    // The rule is captured by value, so each entry runs its own. With selection_ as the context,
    // the connection ends if selection_ is destroyed.
    connect(a, &QAction::triggered, selection_, [this, c = s.command] { selection_->selectByRule(c); });
    // Every selection entry is collected so that showRunState can disable it while a run is going.
    selectionActions_ << a;
  }
  QAction *bySpec = entry(selections, "SelectbyFileSpecification1", QStringLiteral("Select by &File Specification"));
  connect(bySpec, &QAction::triggered, selection_, &SelectionCommands::selectByFileSpecification);
  selectionActions_ << bySpec;
  selections->addSeparator();
  // These rules have no shortcuts.
  const Sel rules[] = {
      {"SelectMatching1", "Select &Matching File Names", {}, SelectionCommand::SelectMatching},
      {"SelectDifferent1", "Select &Different File Names", {}, SelectionCommand::SelectDifferent},
      {"SelectDifferentSize1", "Select Different &Size", {}, SelectionCommand::SelectDifferentSize},
      {"SelectDifferentDateTime1", "Select Different &Date/Time", {}, SelectionCommand::SelectDifferentDateTime},
      {"SelectNewer1", "Select &Newer", {}, SelectionCommand::SelectNewer},
      {"SelectOlder1", "Select &Older", {}, SelectionCommand::SelectOlder},
  };
  for (const Sel &s : rules) {
    QAction *a = entry(selections, s.name, QString::fromLatin1(s.caption));
    connect(a, &QAction::triggered, selection_, [this, c = s.command] { selection_->selectByRule(c); });
    selectionActions_ << a;
  }
  QAction *byContent = entry(selections, "SelectDifferentContent1", QStringLiteral("Select Different &Content"));
  byContent->setToolTip(QStringLiteral("Check the contents of every pair and select the files whose contents differ"));
  selections->setToolTipsVisible(true);
  // Unlike the rules above, content comparison has its own handler instead of selectByRule.
  connect(byContent, &QAction::triggered, selection_, &SelectionCommands::selectDifferentContent);
  selectionActions_ << byContent;

  QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
  contentsAction = entry(help, "Contents1", QStringLiteral("&Contents"), Qt::Key_F1);
  help->addSeparator();
  aboutAction = entry(help, "About1", QStringLiteral("&About"));

  // The grid's own menu (file commands and content tools).
  gridMenu = new QMenu(this);
  // Named for the settings and the tests. Its entries come from createGridMenu.
  gridMenu->setObjectName(QStringLiteral("mnuPopup"));
  gridMenu->setToolTipsVisible(true);
  createGridMenu();
}

void TfrmMain::connectHandlers() {
  connect(relay_, &StatusRelay::panelText, statusBar_, &StatusPanels::setPanelText);
  // Only raises the comparison's cancel flag, and the window does not wait for anything here.
  connect(statusBar_, &StatusPanels::cancelPressed, this, [this] { comparison_.CancelRequested() = true; });
  connect(run_, &RunCommands::runningChanged, this, &TfrmMain::showRunState);
  connect(run_, &RunCommands::comparisonFinished, this, &TfrmMain::comparisonFinished);
  connect(run_, &RunCommands::gridSorted, this, &TfrmMain::gridSorted);

  connect(compareButton, &QToolButton::clicked, run_, &RunCommands::compare);
  connect(printButton, &QToolButton::clicked, reports_, &ReportCommands::printListing);
  connect(reports_, &ReportCommands::reportFinished, this, &TfrmMain::reportFinished);
  connect(compareAction, &QAction::triggered, run_, &RunCommands::RunComparison);
  // Any change of the filter or level index re-reads, including one made in code after this
  // connection.
  connect(options_.displayFilterBox, &QComboBox::currentIndexChanged, run_, &RunCommands::RereadComparison);
  // Only a pick from the list re-reads; typing alone does nothing.
  connect(options_.fileSpecBox, &HistoryBox::picked, run_, &RunCommands::RereadComparison);
  // Connected to clicked, not toggled, so setChecked in code does not re-read.
  connect(options_.subfoldersBox, &QCheckBox::clicked, run_, &RunCommands::RereadComparison);
  connect(options_.levelsBox, &QComboBox::currentIndexChanged, run_, &RunCommands::RereadComparison);
  // Every pick sorts, the present entry included (it makes row 1 current).
  connect(options_.sortOrderBox, &QComboBox::activated, run_, &RunCommands::SortGrid);
  // Clicking either direction sorts, even when it was already chosen.
  connect(options_.ascendingButton, &QRadioButton::clicked, run_, &RunCommands::SortGrid);
  connect(options_.descendingButton, &QRadioButton::clicked, run_, &RunCommands::SortGrid);
  // Any edit of a folder text, typed or set in code, clears the grid. showEvent blocks the box's
  // signals when it picks the first history entry for this reason.
  connect(options_.leftFolderBox, &QComboBox::editTextChanged, run_, &RunCommands::ClearGrid);
  connect(options_.rightFolderBox, &QComboBox::editTextChanged, run_, &RunCommands::ClearGrid);
  connect(leftBrowseButton, &QToolButton::clicked, run_, [this] { run_->chooseFolder(Side::Left); });
  connect(rightBrowseButton, &QToolButton::clicked, run_, [this] { run_->chooseFolder(Side::Right); });
  connect(leftUpButton, &QToolButton::clicked, run_, [this] { run_->goUpOneLevel(Side::Left); });
  connect(rightUpButton, &QToolButton::clicked, run_, [this] { run_->goUpOneLevel(Side::Right); });

  connect(gridModel_, &GridModel::totalsChanged, run_, &RunCommands::showTotals);
  connect(grid_, &GridView::sideChosen, this, &TfrmMain::setActiveSide);
  // Space toggles the active side's check boxes in the selected runs, or in the current row when
  // no more than one row is selected.
  connect(grid_, &GridView::toggleChecksRequested, this,
          [this] { selection_->toggleChecks(activeSide_, grid_->rowsForKeyToggle()); });
  // A header click passes its column number to sortByHeader.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, run_, &RunCommands::sortByHeader);
  connect(grid_, &GridView::popupRequested, this, &TfrmMain::showGridMenu);
  connectFileCommands();

  connect(findFileAction, &QAction::triggered, this, &TfrmMain::findFile);
  connect(preferencesAction, &QAction::triggered, settings_, &SettingsCommands::editPreferences);
  // Exit goes through close, so closeEvent's rules for busy file work apply.
  connect(exitAction, &QAction::triggered, this, &QWidget::close);
  connect(contentsAction, &QAction::triggered, settings_, &SettingsCommands::showHelpContents);
  connect(aboutAction, &QAction::triggered, settings_, &SettingsCommands::showAbout);
  connect(saveSpecAction, &QAction::triggered, settings_, &SettingsCommands::saveSetUp);
  connect(retrieveSpecAction, &QAction::triggered, settings_, &SettingsCommands::retrieveSetUp);
  connect(selectSkinAction, &QAction::triggered, settings_, &SettingsCommands::selectSkin);
}

void TfrmMain::setUpGrid() {
  QHeaderView *header = grid_->horizontalHeader();
  header->setMinimumSectionSize(0);
  header->setSortIndicatorShown(true);
  // The indicator is shown but on no section (-1) until a sort sets it.
  header->setSortIndicator(-1, Qt::AscendingOrder);
  header->setStyleSheet(QStringLiteral(
      "QHeaderView::section { background-color: #a6caf0; color: navy; border: 0px;"
      " border-right: 1px solid #7f9db9; border-bottom: 1px solid #7f9db9; padding: 0px 2px; }"));
  // Columns with no designed width are hidden. Every other column gets its designed width, the
  // name columns 64 until sizeNameColumns sets them.
  for (int c = 0; c < col::Count; ++c) {
    const int width = designedColumnWidth(c);
    if (width == 0)
      grid_->setColumnHidden(c, true);
    else
      grid_->setColumnWidth(c, width);
  }
  // The check columns and the divider keep their widths.
  for (int c : {int(col::LeftCheck), int(col::RightCheck), int(col::Divider)})
    header->setSectionResizeMode(c, QHeaderView::Fixed);
  // Skins never restyle the grid: its colours are the user's preferences.
  SkinEngine::markExempt(grid_);
  // The divider's brush is the palette's highlight, read once here.
  gridModel_->setDividerBrush(grid_->palette().brush(QPalette::Highlight));
  gridModel_->setFormat(run_->displayFormat());
}

void TfrmMain::layOutPanels() {
  // Every position follows the central widget's width. The folder boxes and buttons sit at y 4,
  // and the boxes are 22 high.
  const int w = centralWidget()->width();
  const FolderRowLayout f = folderRowLayout(w);
  options_.leftFolderBox->setGeometry(f.dir1Left, 4, f.dirWidth, 22);
  leftBrowseButton->move(f.browse1Left, 4);
  leftUpButton->move(f.upLevel1Left, 4);
  options_.rightFolderBox->setGeometry(f.dir2Left, 4, f.dirWidth, 22);
  rightBrowseButton->move(f.browse2Left, 4);
  rightUpButton->move(f.upLevel2Left, 4);
  // Centred using the panel's own width, at y 27 below the folder boxes.
  sortPanel->move(sortPanelLeft(w, sortPanel->width()), 27);
  const TotalsLayout t = totalsLayout(w);
  leftTotalsLabel->setGeometry(2, 2, t.stat1Width, 23);
  rightTotalsLabel->setGeometry(t.stat2Left, 2, t.stat2Width, 23);
}

void TfrmMain::sizeNameColumns() {
  // The scroll bar's width is always subtracted, shown or not, so the name columns keep their
  // width when it appears.
  const int scrollBar = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
  const int width = nameColumnWidth(grid_->width(), scrollBar);
  grid_->setColumnWidth(col::LeftName, width);
  grid_->setColumnWidth(col::RightName, width);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event) {
  // While files are being changed the grid paints but takes no input.
  if (fileBusy_ && (watched == grid_ || watched == grid_->viewport())) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
      return true;
    default:
      break;
    }
  }
  // Still reached while files are busy, since Resize is not among the swallowed events.
  if (event->type() == QEvent::Resize) {
    if (watched == folderPanel)
      layOutPanels();
    else if (watched == grid_)
      sizeNameColumns();
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // Every show lets the state be saved again.
  stateSaved_ = false;
  if (shownOnce_)
    return;
  shownOnce_ = true;
  // On the first show only, each folder box with history shows its first entry. Its signals are
  // blocked so the change does not clear the grid, and its text is left unselected.
  for (QComboBox *box : {options_.leftFolderBox, options_.rightFolderBox}) {
    if (box->count() > 0) {
      const QSignalBlocker quiet(box);
      box->setCurrentIndex(0);
      box->lineEdit()->deselect();
    }
  }
  layOutPanels();
  settings_->loadSavedSetUps();
}

void TfrmMain::hideEvent(QHideEvent *event) {
  // Minimising hides the window: the state is kept then too, in case the
  // program does not come back.
  saveWindowState();
  QMainWindow::hideEvent(event);
}

void TfrmMain::changeEvent(QEvent *event) {
  if (event->type() == QEvent::WindowStateChange) {
    if (isMinimized())
      saveWindowState();
    else
      stateSaved_ = false; // back from the task bar: save again when next asked
  }
  QMainWindow::changeEvent(event);
}

void TfrmMain::showRunState(bool running) {
  const bool idle = !running;
  // A running comparison disables its inputs, Compare, Print, the report entries and every
  // selection entry, and idle enables them again.
  for (QWidget *w : std::initializer_list<QWidget *>{
           compareButton, options_.displayFilterBox, options_.fileSpecBox, options_.subfoldersBox, options_.levelsBox,
           options_.leftFolderBox, options_.rightFolderBox, leftBrowseButton, rightBrowseButton, leftUpButton,
           rightUpButton, printButton, options_.excludeBox, options_.gitignoreBox})
    w->setEnabled(idle);
  for (QAction *report : reportActions_)
    report->setEnabled(idle);
  compareAction->setEnabled(idle);
  for (QAction *a : selectionActions_)
    a->setEnabled(idle);
}

void TfrmMain::closeIfAskedDuringWork() {
  if (!closeAfterFileWork_)
    return;
  // Cleared first, so the close that follows, with the work stopped, is accepted at once.
  closeAfterFileWork_ = false;
  // Posted with zero delay, so the close runs from the event loop after the caller has returned.
  QTimer::singleShot(0, this, &QWidget::close);
}

void TfrmMain::closeEvent(QCloseEvent *event) {
  // Work on the user's files is never cut short: Close stops it after the
  // current file, and the window closes once it has stopped.
  if (fileBusy_) {
    // The close is refused for now. closeIfAskedDuringWork closes the window once the work has
    // stopped.
    event->ignore();
    closeAfterFileWork_ = true;
    // Both file work and any report in progress are asked to stop.
    file_->cancel();
    reports_->cancel();
    return;
  }
  saveWindowState();
  // Stops the run's work, as the destructor also does.
  run_->stopWork();
  // The Find File window is closed along with the main window.
  if (findFileWindow_)
    findFileWindow_->close();
  static_cast<void>(settings_->specsTable().save()); // a failure at close is not reported
  closeHelpWindow();
  event->accept();
}

} // namespace brisvane
