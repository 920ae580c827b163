// The main window's grid menu and the wiring of the file commands, and the
// window's busy state while files or a report are being written.
#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

#include "ui/commands/ContentCommands.h"
#include "ui/commands/FileCommands.h"
#include "ui/main/GridView.h"
#include "ui/main/TfrmMain.h"
#include "ui/widgets/MessageSink.h"

namespace brisvane {

using fileops::TransferKind;

// While busy, every action of the window that is enabled now is turned off and remembered in
// pausedActions_. Ending the busy state turns back on only those remembered actions, so an action
// that was already off before the work began stays off.
void TfrmMain::setFileWorkBusy(bool busy) {
  fileBusy_ = busy;
  if (busy) {
    // Every menu entry and key of the window rests until the work is done.
    for (QAction *a : findChildren<QAction *>())
      if (a->isEnabled()) {
        a->setEnabled(false);
        // The list holds QPointers, so an action deleted during the work is skipped when the busy
        // state ends instead of being touched.
        pausedActions_ << a;
      }
    for (QShortcut *s : grid_->findChildren<QShortcut *>())
      s->setEnabled(false);
  } else {
    for (const QPointer<QAction> &a : std::as_const(pausedActions_))
      if (a)
        a->setEnabled(true);
    pausedActions_.clear();
    // Every shortcut on the grid is switched on again, whatever state it had before the work
    // began.
    for (QShortcut *s : grid_->findChildren<QShortcut *>())
      s->setEnabled(true);
  }
  for (QWidget *w : std::initializer_list<QWidget *>{commandPanel, folderPanel})
    w->setEnabled(!busy);
}

// True while isRunning() reports true or file work set by setFileWorkBusy(true) is still under
// way.
bool TfrmMain::commandsBlocked() const { return isRunning() || fileBusy_; }

// Gives -1 when the grid has no current index (row -1) or when the view's row lies outside the
// comparison grid, for example row 5 of a grid with 5 rows.
int TfrmMain::currentGridRow() const {
  const int row = grid_->currentIndex().row();
  return row >= 0 && static_cast<std::size_t>(row) < comparison_.grid().rowCount() ? row : -1;
}

// ---- the grid's menu -----------------------------------------------------

void TfrmMain::createGridMenu() {
  // The object name lets findChild find the action later. Each key is also shown beside its
  // caption in the menu.
  auto entry = [this](const char *name, const QString &caption, const QKeySequence &key = {}) {
    QAction *a = gridMenu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    // The keys belong to the grid (below), not to the menu.
    a->setShortcutContext(Qt::WidgetShortcut);
    return a;
  };
  Open2 = entry("Open2", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
  Copy2 = entry("Copy2", QStringLiteral("&Copy"));
  Move2 = entry("Move2", QStringLiteral("&Move"), Qt::Key_F7);
  Delete2 = entry("Delete2", QStringLiteral("&Delete"), Qt::Key_Delete);
  Rename2 = entry("Rename2", QStringLiteral("&Rename"), Qt::Key_F2);
  ChangeDateTime2 = entry("ChangeDateTime2", QStringLiteral("Change &Date/Time"), QKeySequence(Qt::CTRL | Qt::Key_I));
  // Properties2 shows the same Ctrl+O as Open2. It is left out of the grid shortcut loop below, so
  // in the grid Ctrl+O always means Open.
  Properties2 = entry("Properties2", QStringLiteral("&Properties"), QKeySequence(Qt::CTRL | Qt::Key_O));
  gridMenu->addSeparator()->setObjectName(QStringLiteral("N5"));
  VersionInfo2 = entry("VersionInfo2", QStringLiteral("&Version Info"), QKeySequence(Qt::CTRL | Qt::Key_I));
  CRCCheck2 = entry("CRCCheck2", QStringLiteral("Chec&k Content"), QKeySequence(Qt::CTRL | Qt::Key_K));
  CRCCheck2->setToolTip(QStringLiteral("Check contents of files to determine if they are identical"));
  TextFileCompare2 = entry("TextFileCompare2", QStringLiteral("&Text File Compare"), QKeySequence(Qt::CTRL | Qt::Key_T));
  ViewImage1 = entry("ViewImage1", QStringLiteral("&View Image"), QKeySequence(Qt::CTRL | Qt::Key_G));
  // The content commands act on the grid's current row through content_. Connecting with a
  // receiver drops the connection when content_ is destroyed.
  connect(VersionInfo2, &QAction::triggered, content_, &ContentCommands::showVersionsOfCurrentRow);
  connect(CRCCheck2, &QAction::triggered, content_, &ContentCommands::checkContentOfCurrentRow);
  connect(TextFileCompare2, &QAction::triggered, content_, &ContentCommands::compareTextOfCurrentRow);
  connect(ViewImage1, &QAction::triggered, content_, &ContentCommands::viewImagesOfCurrentRow);

  connect(Open2, &QAction::triggered, file_, &FileCommands::openCurrentFile);
  // The lambdas use file_ as their context object, so these connections also end when file_ goes
  // away.
  connect(Copy2, &QAction::triggered, file_, [this] { file_->CopyMoveCurrent(TransferKind::Copy); });
  connect(Move2, &QAction::triggered, file_, [this] { file_->CopyMoveCurrent(TransferKind::Move); });
  connect(Delete2, &QAction::triggered, file_, &FileCommands::deleteCurrentFile);
  connect(Rename2, &QAction::triggered, file_, &FileCommands::RenameCurrentFile);
  connect(ChangeDateTime2, &QAction::triggered, file_, [this] { file_->ChangeDateTime(FileScope::CurrentRow); });
  connect(Properties2, &QAction::triggered, file_, &FileCommands::showPropertiesOfCurrentFile);
  // Hidden items keep their keys: visibility is only for the open menu.
  connect(gridMenu, &QMenu::aboutToHide, this, [this] {
    // Every item, the separator included, is made visible again, so the next showGridMenu starts
    // from the full list.
    for (QAction *a : gridMenu->actions())
      a->setVisible(true);
  });

  // The item keys work while the grid has the focus, and only then. Where two
  // items share a key the first in menu order takes it.
  for (QAction *a : {Open2, Move2, Delete2, Rename2, ChangeDateTime2, CRCCheck2, TextFileCompare2, ViewImage1}) {
    // The list leaves out Copy2, which has no key, and Properties2 and VersionInfo2, whose keys
    // repeat those of Open2 and ChangeDateTime2. Each key therefore gets exactly one QShortcut
    // here, owned by grid_.
    auto *key = new QShortcut(a->shortcut(), grid_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(key, &QShortcut::activated, a, [a] {
      // The check makes a key follow its action's enabled state, for example while setFileWorkBusy
      // has paused it.
      if (a->isEnabled())
        a->trigger();
    });
  }
}

// Hides the items that cannot apply to the current row. The eight file items need a file on the
// active side, and the content check and text compare need a pair. With no current row (-1), only
// View Image and the separator remain. popup does not block, and aboutToHide restores the items.
void TfrmMain::showGridMenu(const QPoint &at) {
  const int row = currentGridRow();
  const ComparisonGrid &grid = comparison_.grid();
  const bool mine = row >= 0 && grid.row(static_cast<std::size_t>(row)).hasFile(activeSide_);
  const bool both = row >= 0 && grid.row(static_cast<std::size_t>(row)).isPair();
  for (QAction *a : {Open2, Copy2, Move2, Delete2, Rename2, ChangeDateTime2, Properties2, VersionInfo2})
    a->setVisible(mine);
  CRCCheck2->setVisible(both);
  TextFileCompare2->setVisible(both);
  ViewImage1->setVisible(true);
  gridMenu->popup(at);
}

// ---- wiring --------------------------------------------------------------

void TfrmMain::connectFileCommands() {
  // Looks an action up by its object name among the window's children.
  auto action = [this](const char *name) { return findChild<QAction *>(QLatin1String(name)); };
  // Each name is paired with the command its action runs. These commands work on the selected or
  // checked rows, or on whole folders, rather than on the current row.
  const std::pair<const char *, std::function<void()>> commands[] = {
      {"Copy1", [this] { file_->CopyMoveSelected(TransferKind::Copy); }},
      {"Move1", [this] { file_->CopyMoveSelected(TransferKind::Move); }},
      {"Delete1", [this] { file_->DeleteSelected(); }},
      {"ChangeDateTime1", [this] { file_->changeDateTimeOfChecked(); }},
      {"CopyAnywhere1", [this] { file_->CopyMoveAnywhere(TransferKind::Copy); }},
      {"MoveAnywhere1", [this] { file_->CopyMoveAnywhere(TransferKind::Move); }},
      {"Synchronize1", [this] { file_->SynchronizeFolders(); }},
      {"FindEmptySubdirectories1", [this] { file_->findEmptyFolders(); }},
  };
  for (const auto &[name, run] : commands) {
    QAction *a = action(name);
    // Once enabled here, these actions are paused and restored by setFileWorkBusy like any other
    // enabled action.
    a->setEnabled(true);
    connect(a, &QAction::triggered, file_, run);
  }
  for (QToolButton *b : {copyButton, moveButton, deleteButton, synchButton})
    b->setEnabled(true);
  // The toolbar buttons run the same commands as Copy1, Move1, Delete1 and Synchronize1.
  connect(copyButton, &QToolButton::clicked, file_, [this] { file_->CopyMoveSelected(TransferKind::Copy); });
  connect(moveButton, &QToolButton::clicked, file_, [this] { file_->CopyMoveSelected(TransferKind::Move); });
  connect(deleteButton, &QToolButton::clicked, file_, &FileCommands::DeleteSelected);
  connect(synchButton, &QToolButton::clicked, file_, &FileCommands::SynchronizeFolders);
}

} // namespace brisvane
