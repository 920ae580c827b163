/*
 * Builds the main comparison window: two folder boxes, filter and sort controls, a grid showing
 * the comparison, totals labels and a status bar. Controls inside the fixed-height strips use
 * absolute pixel geometry, and resize events on Panel2 and Grid1 reach eventFilter, which places
 * them again. The constructor creates widgets and menus, loads stored settings and sets defaults,
 * and wires signals only at the end. A comparison is built on a worker thread watched by watcher_.
 * The destructor and closeEvent both raise the cancel flag and block until that worker returns,
 * because it reads the flag by reference.
 */
#include "ui/TfrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/GridLayout.h"
#include "ui/CaptionButton.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/LocaleFormat.h"
#include "ui/MainLayout.h"
#include "ui/MessageSink.h"
#include "ui/RunAndWait.h"
#include "ui/StatusPanels.h"
#include "ui/StatusRelay.h"
#include "ui/TfrmFindFile.h"

namespace brisvane {

namespace {

// These are the window's starting size in pixels and the width of the sort strip, which
// layOutPanels positions through sortPanelLeft.
constexpr int kDesignedWidth = 797;
constexpr int kDesignedHeight = 512;
constexpr int kSortPanelWidth = 361;

// Sets the Qt object name and returns the same pointer, so a widget can be created, named and
// stored in one expression.
template <typename W> W *named(W *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// Makes a 70×60 captioned button with a 24-pixel style icon at x, 4 in its parent. Callers step x
// by 71 (2, 73, 144 …), which leaves one pixel between neighbours.
QToolButton *bigButton(QWidget *parent, const char *name, const QString &caption, QStyle::StandardPixmap icon,
                       int x) {
  auto *b = named(new CaptionButton(parent), name);
  b->setText(caption);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setIconSize(QSize(24, 24));
  b->setGeometry(x, 4, 70, 60);
  return b;
}

// Makes a 24×22 icon button with a tool tip. It is only sized here; layOutPanels gives it its
// position.
QToolButton *smallButton(QWidget *parent, const char *name, const QString &hint, QStyle::StandardPixmap icon) {
  auto *b = named(new QToolButton(parent), name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolTip(hint);
  b->resize(24, 22);
  return b;
}

// Makes an editable combo whose typed text is never added as an item (NoInsert). Its list is
// filled from the stored histories by showHistories.
QComboBox *folderBox(QWidget *parent, const char *name, const QString &hint) {
  auto *c = named(new QComboBox(parent), name);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setToolTip(hint);
  return c;
}

} // namespace

// messages_ starts out pointing at the owned message-box sink; setMessageSink can redirect it
// later.
TfrmMain::TfrmMain(const QString &storePath, QWidget *parent)
    : QMainWindow(parent), store_(storePath), ownSink_(std::make_unique<MessageBoxSink>(this)),
      messages_(ownSink_.get()) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral(" Brisvane"));
  // Tahoma where it exists, else a narrow face of similar width, so the
  // designed column widths hold their texts.
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans Narrow"),
                    QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Arial")});
  font.setPointSize(8);
  setFont(font);
  resize(kDesignedWidth, kDesignedHeight);

  // The folder and colour pickers are held as function objects rather than called inline. The
  // colour one turns the invalid colour returned by a cancelled QColorDialog into std::nullopt.
  folderPicker_ = [](QWidget *p, const QString &title, const QString &start) {
    return QFileDialog::getExistingDirectory(p, title, start);
  };
  colourPicker_ = [](QWidget *p, const QColor &initial) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(initial, p, QString(), QColorDialog::DontUseNativeDialog);
    return c.isValid() ? std::optional(c) : std::nullopt;
  };

  // relay_ must exist before connectHandlers wires its panelText signal to the status bar.
  relay_ = new StatusRelay(this);
  createControls();
  createMenus();
  store_.load();
  restoreWindowState();

  // Creation steps.
  skinsResult_ = installSkins(QCoreApplication::applicationDirPath(), tempFolder());
  format_ = displayFormatFor(QLocale());
  // The display filter is reset before connectHandlers runs, so this index change does not reach
  // RereadComparison.
  cboDisplay->setCurrentIndex(0);
  // The left side (1) starts active. Selection commands and totals updates use this side until
  // GridView::sideChosen changes it.
  activeSide_ = 1;
  setUpGrid();
  LoadPreferences();
  helpFile_ = QCoreApplication::applicationDirPath() + QStringLiteral("/QUOLBY.CHM");

  // The handlers are wired last, so the programmatic changes above do not start re-reads, sorts or
  // grid clears.
  connectHandlers();
}

// Saves the window state. If a run is in progress, it raises the cancel flag and waits for the
// worker, which holds a reference to that flag and a pointer to relay_.
TfrmMain::~TfrmMain() {
  saveWindowState();
  if (running_) {
    comparison_.CancelRequested() = true;
    watcher_.waitForFinished();
  }
}

// A null sink falls back to the owned message box.
void TfrmMain::setMessageSink(MessageSink *sink) { messages_ = sink ? sink : ownSink_.get(); }

// Stacks five strips with no margins or spacing. Only Grid1 gets stretch 1, so the panels keep
// their fixed heights and the grid takes all spare height.
void TfrmMain::createControls() {
  auto *central = new QWidget(this);
  auto *column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(central);

  Panel1 = named(new QFrame(central), "Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setFixedHeight(69);
  cmdCompare = bigButton(Panel1, "cmdCompare", QStringLiteral("Compare"), QStyle::SP_FileDialogContentsView, 2);
  cmdCopy = bigButton(Panel1, "cmdCopy", QStringLiteral("Copy"), QStyle::SP_DialogSaveButton, 73);
  cmdMove = bigButton(Panel1, "cmdMove", QStringLiteral("Move"), QStyle::SP_ArrowRight, 144);
  cmdDelete = bigButton(Panel1, "cmdDelete", QStringLiteral("Delete"), QStyle::SP_TrashIcon, 215);
  cmdSynch = bigButton(Panel1, "cmdSynch", QStringLiteral("Synch"), QStyle::SP_BrowserReload, 286);
  cmdPrint = bigButton(Panel1, "cmdPrint", QStringLiteral("Print"), QStyle::SP_FileIcon, 357);
  // Copy, Move, Delete and Synch start disabled. setRunning does not include them, so they stay
  // disabled.
  for (QToolButton *later : {cmdCopy, cmdMove, cmdDelete, cmdSynch})
    later->setEnabled(false);

  auto *options = named(new QWidget(Panel1), "Panel4");
  options->setGeometry(427, 1, 370, 66);
  auto *lblDisplay = new QLabel(QStringLiteral("Display Filter"), options);
  lblDisplay->move(2, 3);
  cboDisplay = named(new QComboBox(options), "cboDisplay");
  // The entries follow DisplayFilter's order from 0 upward, so currentInputs can cast the current
  // index straight back to a DisplayFilter.
  for (int i = 0; i < kDisplayFilterCount; ++i)
    cboDisplay->addItem(QString::fromLatin1(displayFilterText(static_cast<DisplayFilter>(i))));
  // Every filter entry shows without a scroll bar.
  cboDisplay->setMaxVisibleItems(kDisplayFilterCount);
  cboDisplay->setGeometry(2, 18, 160, 22);
  auto *lblFilespec = new QLabel(QStringLiteral("File Specifications"), options);
  lblFilespec->move(170, 3);
  cboFilespec = named(new QComboBox(options), "cboFilespec");
  cboFilespec->setEditable(true);
  cboFilespec->setInsertPolicy(QComboBox::NoInsert);
  cboFilespec->setEditText(QStringLiteral("*.*"));
  cboFilespec->setToolTip(QStringLiteral("Multiple file specifications may be entered,\nseparated by semicolons."));
  cboFilespec->setGeometry(170, 18, 190, 22);
  chkSub = named(new QCheckBox(QStringLiteral("Include subdirectories"), options), "chkSub");
  chkSub->setGeometry(2, 43, 160, 20);
  auto *lblLevels = new QLabel(QStringLiteral("Levels"), options);
  lblLevels->move(170, 46);
  cboLevels = named(new QComboBox(options), "cboLevels");
  // Index 0 means All and index n means n levels, from 1 to 8. currentInputs passes the raw index
  // on as levelsIndex.
  cboLevels->addItem(QStringLiteral("All"));
  for (int i = 1; i <= 8; ++i)
    cboLevels->addItem(QString::number(i));
  cboLevels->setGeometry(210, 43, 60, 22);

  Panel2 = named(new QFrame(central), "Panel2");
  Panel2->setFixedHeight(53);
  cboDir1 = folderBox(Panel2, "cboDir1", QStringLiteral("Left Folder"));
  btnBrowse1 = smallButton(Panel2, "btnBrowse1", QStringLiteral("Select Left Directory"), QStyle::SP_DirOpenIcon);
  btnUpLevel1 = smallButton(Panel2, "btnUpLevel1", QStringLiteral("Up One Level"), QStyle::SP_FileDialogToParent);
  cboDir2 = folderBox(Panel2, "cboDir2", QStringLiteral("Right Folder"));
  btnBrowse2 = smallButton(Panel2, "btnBrowse2", QStringLiteral("Select Right Directory"), QStyle::SP_DirOpenIcon);
  btnUpLevel2 = smallButton(Panel2, "btnUpLevel2", QStringLiteral("Up One Level"), QStyle::SP_FileDialogToParent);

  // The sort strip is a child of Panel2 and is moved under the folder row (y 27) by layOutPanels.
  // It stays disabled until setRunning sees a completed run through sortUsable_.
  pnlSort = named(new QFrame(Panel2), "pnlSort");
  pnlSort->setFrameStyle(QFrame::Panel | QFrame::Raised);
  pnlSort->resize(kSortPanelWidth, 25);
  auto *lblSort = new QLabel(QStringLiteral(" Sort by"), pnlSort);
  lblSort->setGeometry(2, 3, 44, 19);
  cboSort = named(new QComboBox(pnlSort), "cboSort");
  // As with the display filter, the item order matches SortOrder, so SortGrid casts currentIndex
  // directly.
  for (int i = 0; i < kSortOrderCount; ++i)
    cboSort->addItem(QString::fromLatin1(sortOrderText(static_cast<SortOrder>(i))));
  cboSort->setGeometry(48, 2, 140, 21);
  optAscending = named(new QRadioButton(QStringLiteral("Ascending"), pnlSort), "optAscending");
  optAscending->setGeometry(194, 3, 80, 19);
  optAscending->setChecked(true);
  optDescending = named(new QRadioButton(QStringLiteral("Descending"), pnlSort), "optDescending");
  optDescending->setGeometry(276, 3, 84, 19);
  pnlSort->setEnabled(false);

  Grid1 = named(new GridView(central), "Grid1");
  // The model wraps the comparison's grid. Every change to that grid is bracketed by
  // beginChange/endChange so the view refreshes.
  model_ = new GridModel(comparison_.grid(), this);
  Grid1->setModel(model_);

  Panel3 = named(new QFrame(central), "Panel3");
  Panel3->setFixedHeight(27);
  pnlStat1 = named(new QLabel(Panel3), "pnlStat1");
  pnlStat2 = named(new QLabel(Panel3), "pnlStat2");
  for (QLabel *stat : {pnlStat1, pnlStat2})
    stat->setFrameStyle(QFrame::Panel | QFrame::Sunken);

  StatusBar1 = new StatusPanels(central);

  column->addWidget(Panel1);
  column->addWidget(Panel2);
  column->addWidget(Grid1, 1);
  column->addWidget(Panel3);
  column->addWidget(StatusBar1);

  // Resize events from these two widgets drive eventFilter: Panel2 places the folder row, sort
  // strip and totals labels again, and Grid1 resizes the two name columns.
  Panel2->installEventFilter(this);
  Grid1->installEventFilter(this);
}

// entry adds a named action with an optional shortcut, and later disables an action. Commands
// without handlers here are created disabled.
void TfrmMain::createMenus() {
  auto later = [](QAction *a) { a->setEnabled(false); };
  auto entry = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &key = {}) {
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    return a;
  };

  QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
  Compare1 = entry(file, "Compare1", QStringLiteral("&Compare"), Qt::Key_F4);
  // The order is used by index: 0 is Print, 1 is CSV and 2 is HTML, matching the three connects
  // below. setRunning also disables all three during a run.
  reportActions_ = {entry(file, "Print1", QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P)),
                    entry(file, "ExporttoCSVFile1", QStringLiteral("&Export to CSV File"), QKeySequence(Qt::CTRL | Qt::Key_E)),
                    entry(file, "ExporttoHTML1", QStringLiteral("Export to &HTML"))};
  connect(reportActions_[0], &QAction::triggered, this, &TfrmMain::PrintListing);
  connect(reportActions_[1], &QAction::triggered, this, &TfrmMain::ExporttoCSVFile1Click);
  connect(reportActions_[2], &QAction::triggered, this, &TfrmMain::ExporttoHTML1Click);
  file->addSeparator();
  FindFile1 = entry(file, "FindFile1", QStringLiteral("&Find File"), QKeySequence(Qt::CTRL | Qt::Key_L));
  later(entry(file, "FindEmptySubdirectories1", QStringLiteral("Find Empty &Subdirectories")));
  file->addSeparator();
  later(entry(file, "SaveSpecification1", QStringLiteral("Save Specification")));
  later(entry(file, "RetrieveSpecification1", QStringLiteral("Retrieve Specification")));
  file->addSeparator();
  Preferences1 = entry(file, "Preferences1", QStringLiteral("Pre&ferences"));
  later(entry(file, "SelectSkin1", QStringLiteral("Select S&kin"), Qt::Key_F12));
  file->addSeparator();
  Exit1 = entry(file, "Exit1", QStringLiteral("E&xit"));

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
  // Without this the Synchronize hint set above would not appear.
  actions->setToolTipsVisible(true);
  later(synch);

  QMenu *selections = menuBar()->addMenu(QStringLiteral("&Selections"));
  // Each table row becomes one action that calls runSelection with its command. Every action goes
  // into selectionActions_ so setRunning can disable it during a run.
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
    // The command is captured by value because s refers to a local array that is gone by the time
    // the action fires.
    connect(a, &QAction::triggered, this, [this, c = s.command] { runSelection(c); });
    selectionActions_ << a;
  }
  QAction *bySpec = entry(selections, "SelectbyFileSpecification1", QStringLiteral("Select by &File Specification"));
  connect(bySpec, &QAction::triggered, this, &TfrmMain::SelectbyFileSpecification1Click);
  // Selection by file specification goes through its own dialog handler but joins the same list so
  // it is disabled with the others.
  selectionActions_ << bySpec;
  selections->addSeparator();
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
    connect(a, &QAction::triggered, this, [this, c = s.command] { runSelection(c); });
    selectionActions_ << a;
  }

  QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
  Contents1 = entry(help, "Contents1", QStringLiteral("&Contents"), Qt::Key_F1);
  help->addSeparator();
  About1 = entry(help, "About1", QStringLiteral("&About"));

  // The grid's own menu; its commands arrive with the file operations and
  // content tools.
  mnuPopup = new QMenu(this);
  mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
  // Tool tips are switched on so the Check Content hint shows.
  mnuPopup->setToolTipsVisible(true);
  later(entry(mnuPopup, "Open2", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O)));
  later(entry(mnuPopup, "Copy2", QStringLiteral("&Copy")));
  later(entry(mnuPopup, "Move2", QStringLiteral("&Move"), Qt::Key_F7));
  later(entry(mnuPopup, "Delete2", QStringLiteral("&Delete"), Qt::Key_Delete));
  later(entry(mnuPopup, "Rename2", QStringLiteral("&Rename"), Qt::Key_F2));
  later(entry(mnuPopup, "ChangeDateTime2", QStringLiteral("Change &Date/Time"), QKeySequence(Qt::CTRL | Qt::Key_I)));
  later(entry(mnuPopup, "Properties2", QStringLiteral("&Properties"), QKeySequence(Qt::CTRL | Qt::Key_O)));
  mnuPopup->addSeparator();
  later(entry(mnuPopup, "VersionInfo2", QStringLiteral("&Version Info"), QKeySequence(Qt::CTRL | Qt::Key_I)));
  QAction *check = entry(mnuPopup, "CheckContent2", QStringLiteral("Chec&k Content"), QKeySequence(Qt::CTRL | Qt::Key_K));
  check->setToolTip(QStringLiteral("Check contents of files to determine if they are identical"));
  later(check);
  later(entry(mnuPopup, "TextFileCompare2", QStringLiteral("&Text File Compare"), QKeySequence(Qt::CTRL | Qt::Key_T)));
  later(entry(mnuPopup, "ViewImage2", QStringLiteral("&View Image"), QKeySequence(Qt::CTRL | Qt::Key_G)));
}

// Status text, cancellation and completion of the background build are wired first, then the
// control and menu handlers.
void TfrmMain::connectHandlers() {
  connect(relay_, &StatusRelay::panelText, StatusBar1, &StatusPanels::setPanelText);
  // The Cancel panel only raises the flag; the worker polls it and ends with a cancelled result.
  connect(StatusBar1, &StatusPanels::cancelPressed, this, [this] { comparison_.CancelRequested() = true; });
  // finished arrives on the GUI thread, so buildFinished may touch the model and widgets.
  connect(&watcher_, &QFutureWatcher<ComparisonResult>::finished, this, &TfrmMain::buildFinished);

  connect(cmdCompare, &QToolButton::clicked, this, &TfrmMain::cmdCompareClick);
  connect(cmdPrint, &QToolButton::clicked, this, &TfrmMain::PrintListing);
  connect(Compare1, &QAction::triggered, this, &TfrmMain::Compare1Click);
  connect(cboDisplay, &QComboBox::currentIndexChanged, this, &TfrmMain::RereadComparison);
  // The file specification re-reads only on activated, so typing in the box by itself does not
  // start a rebuild. The subfolder box uses clicked, which user clicks emit and setChecked does
  // not.
  connect(cboFilespec, &QComboBox::activated, this, &TfrmMain::RereadComparison);
  connect(chkSub, &QCheckBox::clicked, this, &TfrmMain::RereadComparison);
  connect(cboLevels, &QComboBox::currentIndexChanged, this, &TfrmMain::RereadComparison);
  // Every pick sorts, the present entry included (it makes row 1 current).
  connect(cboSort, &QComboBox::activated, this, &TfrmMain::SortGrid);
  connect(optAscending, &QRadioButton::clicked, this, &TfrmMain::SortGrid);
  connect(optDescending, &QRadioButton::clicked, this, &TfrmMain::SortGrid);
  // Any edit of a folder name clears the grid, so a shown comparison never sits beside folder
  // names it was not built from.
  connect(cboDir1, &QComboBox::editTextChanged, this, &TfrmMain::ClearGrid);
  connect(cboDir2, &QComboBox::editTextChanged, this, &TfrmMain::ClearGrid);
  connect(btnBrowse1, &QToolButton::clicked, this, [this] { btnBrowseClick(1); });
  connect(btnBrowse2, &QToolButton::clicked, this, [this] { btnBrowseClick(2); });
  connect(btnUpLevel1, &QToolButton::clicked, this, [this] { btnUpLevelClick(1); });
  connect(btnUpLevel2, &QToolButton::clicked, this, [this] { btnUpLevelClick(2); });

  // A check toggled in the grid recomputes and shows only that side's totals.
  connect(model_, &GridModel::checkToggled, this, [this](int side) {
    UpdateTotals(comparison_.grid(), comparison_.totals(), side);
    showTotals(side);
  });
  connect(Grid1, &GridView::sideChosen, this, &TfrmMain::setActiveSide);
  connect(Grid1, &GridView::popupRequested, this, [this](const QPoint &at) { mnuPopup->popup(at); });

  connect(FindFile1, &QAction::triggered, this, &TfrmMain::FindFile1Click);
  connect(Preferences1, &QAction::triggered, this, &TfrmMain::Preferences1Click);
  connect(Exit1, &QAction::triggered, this, &QWidget::close);
  connect(Contents1, &QAction::triggered, this, &TfrmMain::Contents1Click);
  connect(About1, &QAction::triggered, this, &TfrmMain::About1Click);
}

// A designed width of 0 hides a column. The minimum section size is lowered to 0 so narrow
// designed widths are not raised to the style default.
void TfrmMain::setUpGrid() {
  QHeaderView *header = Grid1->horizontalHeader();
  header->setMinimumSectionSize(0);
  header->setStyleSheet(QStringLiteral(
      "QHeaderView::section { background-color: #a6caf0; color: navy; border: 0px;"
      " border-right: 1px solid #7f9db9; border-bottom: 1px solid #7f9db9; padding: 0px 2px; }"));
  for (int c = 0; c < col::Count; ++c) {
    const int width = designedColumnWidth(c);
    if (width == 0)
      Grid1->setColumnHidden(c, true);
    else
      Grid1->setColumnWidth(c, width);
  }
  // The check columns and the divider keep their widths.
  for (int c : {int(col::LeftCheck), int(col::RightCheck), int(col::Divider)})
    header->setSectionResizeMode(c, QHeaderView::Fixed);
  // The divider column is painted with the palette's highlight brush.
  model_->setDividerBrush(Grid1->palette().brush(QPalette::Highlight));
  model_->setFormat(format_);
}

// Every position comes from the central widget's width through folderRowLayout, sortPanelLeft and
// totalsLayout. Only the y values are fixed: 4 for the folder row, 27 for the sort strip and 2 for
// the totals labels.
void TfrmMain::layOutPanels() {
  const int w = centralWidget()->width();
  const FolderRowLayout f = folderRowLayout(w);
  cboDir1->setGeometry(f.dir1Left, 4, f.dirWidth, 22);
  btnBrowse1->move(f.browse1Left, 4);
  btnUpLevel1->move(f.upLevel1Left, 4);
  cboDir2->setGeometry(f.dir2Left, 4, f.dirWidth, 22);
  btnBrowse2->move(f.browse2Left, 4);
  btnUpLevel2->move(f.upLevel2Left, 4);
  pnlSort->move(sortPanelLeft(w, pnlSort->width()), 27);
  const TotalsLayout t = totalsLayout(w);
  pnlStat1->setGeometry(2, 2, t.stat1Width, 23);
  pnlStat2->setGeometry(t.stat2Left, 2, t.stat2Width, 23);
}

// Both name columns get the same width, computed from the grid width less the style's scroll-bar
// extent.
void TfrmMain::sizeNameColumns() {
  const int scrollBar = Grid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid1);
  const int width = nameColumnWidth(Grid1->width(), scrollBar);
  Grid1->setColumnWidth(col::LeftName, width);
  Grid1->setColumnWidth(col::RightName, width);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Resize) {
    if (watched == Panel2)
      layOutPanels();
    else if (watched == Grid1)
      sizeNameColumns();
  }
  // The base result is returned, so no event is swallowed here.
  return QMainWindow::eventFilter(watched, event);
}

// Every show re-arms stateSaved_. Only the first show selects entry 0 in each folder box with
// signals blocked, so editTextChanged does not clear the grid, and drops the text selection the
// combo leaves.
void TfrmMain::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  stateSaved_ = false;
  if (shownOnce_)
    return;
  shownOnce_ = true;
  for (QComboBox *box : {cboDir1, cboDir2}) {
    if (box->count() > 0) {
      const QSignalBlocker quiet(box);
      box->setCurrentIndex(0);
      box->lineEdit()->deselect();
    }
  }
  layOutPanels();
}

void TfrmMain::hideEvent(QHideEvent *event) {
  // Minimising hides the window: the state is kept then too, in case the
  // program does not come back.
  saveWindowState();
  QMainWindow::hideEvent(event);
}

// Minimising saves the state; any other window-state change re-arms stateSaved_ so the next save
// request is not skipped.
void TfrmMain::changeEvent(QEvent *event) {
  if (event->type() == QEvent::WindowStateChange) {
    if (isMinimized())
      saveWindowState();
    else
      stateSaved_ = false; // back from the task bar: save again when next asked
  }
  QMainWindow::changeEvent(event);
}

// Saves the state and performs the same cancel-and-wait as the destructor before the window goes.
// It also closes the Find File window if one is open.
void TfrmMain::closeEvent(QCloseEvent *event) {
  saveWindowState();
  if (running_) {
    comparison_.CancelRequested() = true;
    watcher_.waitForFinished();
  }
  if (findFileWindow_)
    findFileWindow_->close();
  event->accept();
}

} // namespace brisvane
