// The small steps that live in the main window shell: the grid's current
// row and active side, Find File and the preferences as the store holds them.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>

#include "ui/widgets/HistoryBox.h"
#include "ui/main/FindInGrid.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/widgets/MessageSink.h"
#include "ui/settings/SkinEngine.h"
#include "ui/settings/SkinsInstall.h"
#include "ui/settings/SkinsFolder.h"
#include "ui/fileops/TfrmFindFile.h"
#include "ui/main/TfrmMain.h"


namespace brisvane {

// Rows outside the model are ignored; otherwise the row becomes current, replaces any earlier
// selection as a whole row and is scrolled into view.
void TfrmMain::selectGridRow(int row) {
  if (row < 0 || row >= gridModel_->rowCount())
    return;
  const QModelIndex index = gridModel_->index(row, 1);
  grid_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  grid_->scrollTo(index);
}

// Keeps the window's copy, which ActiveSide() returns, in step with the model's.
void TfrmMain::setActiveSide(Side side) {
  activeSide_ = side;
  gridModel_->setActiveSide(side);
}

// Only one Find File window at a time: the QPointer clears when that window is destroyed, and the
// action is enabled again then.
void TfrmMain::findFile() {
  if (findFileWindow_)
    return;
  findFileAction->setEnabled(false);
  auto *window = new TfrmFindFile(options_.subfoldersBox->isChecked(), this);
  findFileWindow_ = window;
  connect(window, &TfrmFindFile::searchRequested, this, &TfrmMain::searchGrid);
  connect(window, &QObject::destroyed, this, [this] { findFileAction->setEnabled(true); });
  window->show();
  window->move(geometry().center() - window->rect().center());
}

void TfrmMain::searchGrid(const QString &text, bool nameOnly) {
  // The text is put in file-name encoding to match the grid's names; a negative row means no
  // match, so the selection stays as it was.
  const int row = rowStartingWith(comparison_.grid(), QFile::encodeName(text).toStdString(), nameOnly);
  if (row >= 0)
    selectGridRow(row);
}

void TfrmMain::LoadPreferences() {
  // prefs_ is replaced before applySkinAndGridLines, which reads hideGridLines from it.
  prefs_ = Preferences::load(store_);
  applySkinAndGridLines();
  gridModel_->setColours(prefs_);
  grid_->viewport()->update();
}

void TfrmMain::applySkinAndGridLines() {
  requestedSkinFile_ = skinFileFor(store_.readText(kProgramKey, QStringLiteral("Skin")).value_or(QString()),
                                   skinsFolderPath(tempFolder()));
  skinEngine_->setSkinFile(requestedSkinFile_); // a missing file keeps the present look
  skinEngine_->switchOn();
  // Follows the grid-line preference, so prefs_ must already hold the loaded values.
  grid_->setShowGrid(!prefs_.hideGridLines);
}

} // namespace brisvane
