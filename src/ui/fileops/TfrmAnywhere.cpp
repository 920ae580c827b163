/*
 * Sets up a destination picker over a QFileSystemModel rooted at the file system root, shown as a
 * one-column tree, plus three radio buttons for how much folder structure is created. The model is
 * writable, so a folder made by makeNewFolder can be renamed in place in the tree. OK follows the
 * tree's current index through updateOk, and the dialog opens on the user's home folder; setMode
 * only changes the title and the heading text.
 */
#include "ui/fileops/TfrmAnywhere.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/widgets/OkCancelRow.h"

namespace brisvane {

TfrmAnywhere::TfrmAnywhere(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmAnywhere"));
  resize(420, 460);

  lblHeading = new QLabel(this);
  lblHeading->setObjectName(QStringLiteral("lblHeading"));

  folders_ = new QFileSystemModel(this);
  // Only folders are listed, hidden ones and drives included, without the "." and ".." entries.
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
  folders_->setReadOnly(false); // new folders are named in place
  folders_->setRootPath(QStringLiteral("/"));
  Dir1 = new QTreeView(this);
  Dir1->setObjectName(QStringLiteral("Dir1"));
  Dir1->setModel(folders_);
  // Only the name column stays visible; every other column the model offers is hidden.
  for (int c = 1; c < folders_->columnCount(); ++c)
    Dir1->hideColumn(c);
  Dir1->header()->hide();
  // Renaming starts with the edit key or a click on a folder that is already selected, not with a
  // double-click.
  Dir1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  Dir1->setDragDropMode(QAbstractItemView::DragDrop);

  cmdNewFolder = new QPushButton(QStringLiteral("Create\nNew Folder"), this);
  cmdNewFolder->setObjectName(QStringLiteral("cmdNewFolder"));
  cmdNewFolder->setMinimumHeight(44);

  auto *grpCreate = new QGroupBox(QStringLiteral(" Directory Creation at Destination "), this);
  grpCreate->setObjectName(QStringLiteral("grpCreate"));
  auto *modes = new QVBoxLayout(grpCreate);
  const char *items[] = {"Create entire base directory structure", "Create relative directory structure",
                         "Don't create any directories"};
  // The buttons are indexed 0 to 2 in the order of the texts above, and structureMode and
  // setStructureMode use these same indices.
  for (int i = 0; i < 3; ++i) {
    modes_[i] = new QRadioButton(QString::fromLatin1(items[i]), grpCreate);
    modes_[i]->setObjectName(QStringLiteral("grpCreate%1").arg(i));
    modes->addWidget(modes_[i]);
  }
  // A new dialog starts with the first mode, creating the entire base structure.
  modes_[0]->setChecked(true);

  const OkCancelRow buttons = makeOkCancelRow(this, QStringLiteral("OK"), QStringLiteral("&Cancel"));
  cmdOK = buttons.ok;
  cmdCancel = buttons.cancel;

  auto *top = new QHBoxLayout;
  top->addWidget(lblHeading, 1);
  top->addWidget(cmdNewFolder);
  auto *column = new QVBoxLayout(this);
  column->addLayout(top);
  column->addWidget(Dir1, 1);
  column->addWidget(grpCreate);
  column->addLayout(buttons.row);

  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdNewFolder, &QPushButton::clicked, this, &TfrmAnywhere::makeNewFolder);
  // OK is checked again whenever the tree's current item changes; the direct call below sets its
  // state before anything is selected.
  connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmAnywhere::updateOk);
  updateOk();
  // Selecting the home folder after the connection enables OK through currentChanged, provided the
  // model knows that path.
  selectFolder(QDir::homePath());
}

void TfrmAnywhere::setMode(bool move) {
  const QString verb = move ? QStringLiteral("Move") : QStringLiteral("Copy");
  setWindowTitle(verb + QStringLiteral(" Anywhere"));
  lblHeading->setText(verb + QStringLiteral(" to:"));
}

int TfrmAnywhere::structureMode() const {
  // Returns the first checked button's index, and 0 when none is checked.
  for (int i = 0; i < 3; ++i)
    if (modes_[i]->isChecked())
      return i;
  return 0;
}

// Out-of-range indices are clamped: -1 checks mode 0 and 5 checks mode 2.
void TfrmAnywhere::setStructureMode(int index) { modes_[qBound(0, index, 2)]->setChecked(true); }

QString TfrmAnywhere::selectedFolder() const {
  const QModelIndex current = Dir1->currentIndex();
  // With no current item the result is empty, which keeps OK disabled.
  return current.isValid() ? folders_->filePath(current) : QString();
}

void TfrmAnywhere::selectFolder(const QString &path) {
  const QModelIndex index = folders_->index(path);
  // A path the model does not know gives an invalid index and leaves the tree as it was.
  if (!index.isValid())
    return;
  Dir1->setCurrentIndex(index);
  Dir1->scrollTo(index);
  Dir1->expand(index);
}

QString TfrmAnywhere::makeNewFolder() {
  const QModelIndex parentIndex = Dir1->currentIndex();
  if (!parentIndex.isValid())
    return {};
  const QDir parent(folders_->filePath(parentIndex));
  QString name = QStringLiteral("New Folder");
  // Tries "New Folder", then "New Folder (2)", "New Folder (3)" and so on until a name is not
  // taken in the parent.
  for (int n = 2; parent.exists(name); ++n)
    name = QStringLiteral("New Folder (%1)").arg(n);
  // The folder is made through the model so the tree shows its row at once and hands back its
  // index.
  const QModelIndex made = folders_->mkdir(parentIndex, name);
  if (!made.isValid())
    return {}; // the model reports nothing; the folder simply does not appear
  Dir1->expand(parentIndex);
  Dir1->setCurrentIndex(made);
  Dir1->scrollTo(made);
  Dir1->edit(made);
  // The path returned is the one made with the default name; a rename in the editor that was just
  // opened comes later.
  return folders_->filePath(made);
}

// OK is enabled exactly when the current tree item has a path.
void TfrmAnywhere::updateOk() { cmdOK->setEnabled(!selectedFolder().isEmpty()); }

} // namespace brisvane
