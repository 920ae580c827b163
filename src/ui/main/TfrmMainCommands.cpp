// The small commands that live in the main window: browse, up one level,
// Find File and the preferences as the store holds them.
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QUrl>

#include "remote/FolderLocation.h"
#include "ui/widgets/HistoryBox.h"
#include "ui/main/FindInGrid.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/widgets/MessageSink.h"
#include "ui/commands/RunAndWait.h"
#include "ui/settings/SkinEngine.h"
#include "ui/settings/SkinsFolder.h"
#include "ui/fileops/TfrmFindFile.h"
#include "ui/main/TfrmMain.h"
#include "remote/FolderLocation.h"

#include <QCheckBox>

namespace brisvane {

namespace {
// The full form of a path: absolute against the current folder, with "."
// and ".." resolved lexically (no symbolic links followed); ".." at the root
// stays at the root.
QString fullPath(const QString &path) {
  const QString absolute = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
  QStringList parts;
  for (const QString &part : absolute.split(u'/', Qt::SkipEmptyParts)) {
    if (part == QLatin1String("."))
      continue;
    if (part == QLatin1String("..")) {
      if (!parts.isEmpty())
        parts.removeLast();
      continue;
    }
    parts << part;
  }
  return u'/' + parts.join(u'/');
}

// The folder one level up.
QString upOneLevel(QString text) {
  if (FolderLocation::isSshText(text.toStdString())) {
    const Result<FolderLocation> location = FolderLocation::parse(QFile::encodeName(text).toStdString());
    return location ? QFile::decodeName(QByteArray::fromStdString(location->parentText())) : text;
  }
  if (!text.isEmpty() && !text.endsWith(u'/'))
    text += u'/';
  text += QStringLiteral("/..");
  return fullPath(text);
}
} // namespace

void TfrmMain::btnBrowseClick(Side side) {
  QComboBox *box = side == Side::Left ? options_.leftFolderBox : options_.rightFolderBox;
  const QString title = side == Side::Left ? QStringLiteral("Select Left Directory") : QStringLiteral("Select Right Directory");
  const QString start = box->currentText().size() > 1 ? box->currentText() : QString();
  const QString chosen = folderPicker_(this, title, start);
  if (chosen.isEmpty())
    return;
  {
    const QSignalBlocker quiet(box);
    box->setEditText(chosen);
  }
  ClearGrid();
}

void TfrmMain::btnUpLevelClick(Side side) {
  QComboBox *box = side == Side::Left ? options_.leftFolderBox : options_.rightFolderBox;
  {
    const QSignalBlocker quiet(box);
    box->setEditText(upOneLevel(box->currentText()));
  }
  ClearGrid();
}

void TfrmMain::FindFile1Click() {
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
  const int row = rowStartingWith(comparison_.grid(), QFile::encodeName(text).toStdString(), nameOnly);
  if (row >= 0)
    selectGridRow(row);
}

void TfrmMain::LoadPreferences() {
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
  grid_->setShowGrid(!prefs_.hideGridLines);
}

} // namespace brisvane
