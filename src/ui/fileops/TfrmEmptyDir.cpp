/*
 * Lists empty folders under a base folder as checkable items; each item shows its relative path
 * decoded for display and keeps the raw bytes in its UserRole data. deleteChecked joins the base
 * with each checked path, disables the dialog and passes the list to the runner, whose completion
 * reaches deletionEnded through a QPointer, so a dialog destroyed in the meantime is left alone.
 * deletionEnded enables the dialog again, drops what was deleted when the run was cancelled,
 * reports failures and a count, and accepts only after an uncancelled run. While a deletion runs,
 * reject does nothing.
 */
#include "ui/fileops/TfrmEmptyDir.h"

#include <QFile>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/commands/FileOpTexts.h"
#include "ui/widgets/MessageSink.h"

namespace brisvane {

namespace {

// Raw path bytes are decoded with the file system's name encoding for display only; the bytes
// themselves stay in the item data.
QString shown(const std::string &bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

} // namespace

TfrmEmptyDir::TfrmEmptyDir(bool rightSide, const std::string &baseFolder, const std::vector<std::string> &folders,
                           DeleteRunner runner, MessageSink *messages, QWidget *parent)
    : QDialog(parent), base_(baseFolder), runner_(std::move(runner)), messages_(messages) {
  setObjectName(QStringLiteral("TfrmEmptyDir"));
  setWindowTitle(QStringLiteral("Empty Subdirectories On ") +
                 (rightSide ? QStringLiteral("Right") : QStringLiteral("Left")) + QStringLiteral(" Side"));
  auto *lblBaseDir = new QLabel(shown(baseFolder), this);
  lblBaseDir->setObjectName(QStringLiteral("lblBaseDir"));
  lblBaseDir->setWordWrap(true);
  lblBaseDir->setTextFormat(Qt::PlainText);

  lstSubdirs = new QListWidget(this);
  lstSubdirs->setObjectName(QStringLiteral("lstSubdirs"));
  lstSubdirs->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  for (const std::string &folder : folders) {
    auto *item = new QListWidgetItem(shown(folder), lstSubdirs);
    // The original bytes are kept so the runner gets the path exactly as given, however it is
    // displayed.
    item->setData(Qt::UserRole, QByteArray::fromStdString(folder));
    // Items can be checked and selected but not edited; only the check state marks a folder for
    // deletion.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }

  auto button = [this](const char *name, const QString &caption) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(40);
    return b;
  };
  QPushButton *selectAll = button("cmdSelectAll", QStringLiteral("Select \nAll"));
  QPushButton *selectNone = button("cmdSelectNone", QStringLiteral("Select\nNone"));
  QPushButton *remove = button("cmdDelete", QStringLiteral("Delete\nSelected"));
  // The three buttons are collected so setDeleting can disable and enable them together.
  buttons_[0] = selectAll;
  buttons_[1] = selectNone;
  buttons_[2] = remove;
  connect(selectAll, &QPushButton::clicked, this, &TfrmEmptyDir::checkAll);
  connect(selectNone, &QPushButton::clicked, this, &TfrmEmptyDir::uncheckAll);
  connect(remove, &QPushButton::clicked, this, &TfrmEmptyDir::deleteChecked);

  auto *base = new QHBoxLayout;
  base->addWidget(new QLabel(QStringLiteral("Base Directory:"), this), 0, Qt::AlignTop);
  base->addWidget(lblBaseDir, 1);
  auto *buttons = new QVBoxLayout;
  buttons->addWidget(selectAll);
  buttons->addWidget(selectNone);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  auto *middle = new QHBoxLayout;
  middle->addWidget(lstSubdirs, 1);
  middle->addLayout(buttons);
  auto *column = new QVBoxLayout(this);
  column->addLayout(base);
  column->addLayout(middle, 1);
  resize(460, 340);
}

void TfrmEmptyDir::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Long paths can be scrolled into view.
  int widest = 0;
  // The range is set by hand from the widest item text plus 20 pixels, less the viewport width: a
  // widest text of 600 in a 400-pixel viewport gives 0 to 220, and text that fits gives 0. It is
  // worked out only when the dialog is shown.
  for (int i = 0; i < lstSubdirs->count(); ++i)
    widest = std::max(widest, lstSubdirs->fontMetrics().horizontalAdvance(lstSubdirs->item(i)->text()));
  lstSubdirs->horizontalScrollBar()->setRange(0, std::max(0, widest + 20 - lstSubdirs->viewport()->width()));
}

void TfrmEmptyDir::setAllChecked(bool on) {
  for (int i = 0; i < lstSubdirs->count(); ++i)
    lstSubdirs->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TfrmEmptyDir::checkAll() { setAllChecked(true); }
void TfrmEmptyDir::uncheckAll() { setAllChecked(false); }

void TfrmEmptyDir::reject() {
  // While a deletion runs, Escape and the close button leave the dialog open until deletionEnded.
  if (!deleting_)
    QDialog::reject();
}

void TfrmEmptyDir::setDeleting(bool on) {
  deleting_ = on;
  // The list is disabled too, so checks cannot change while the run is going.
  lstSubdirs->setEnabled(!on);
  for (QWidget *button : buttons_)
    button->setEnabled(!on);
}

void TfrmEmptyDir::deleteChecked() {
  // A second request during a run is ignored.
  if (deleting_)
    return;
  std::vector<std::string> folders;
  for (int i = 0; i < lstSubdirs->count(); ++i) {
    const QListWidgetItem *item = lstSubdirs->item(i);
    if (item->checkState() == Qt::Checked)
      folders.push_back(base_ + item->data(Qt::UserRole).toByteArray().toStdString());
  }
  // Set before the runner starts, so a runner that calls done at once still leaves the dialog
  // enabled afterwards.
  setDeleting(true);
  // The QPointer turns a completion that arrives after the dialog is destroyed into nothing.
  runner_(std::move(folders), this, [dialog = QPointer<TfrmEmptyDir>(this)](const fileops::FolderDeletion &outcome) {
    if (dialog)
      dialog->deletionEnded(outcome);
  });
}

void TfrmEmptyDir::deletionEnded(const fileops::FolderDeletion &outcome) {
  setDeleting(false);
  // Cancelled: what was deleted leaves the list before the messages come,
  // the rest stays as it was.
  if (outcome.cancelled)
    for (int i = lstSubdirs->count() - 1; i >= 0; --i)
      if (fileops::isOrIsInside(base_ + lstSubdirs->item(i)->data(Qt::UserRole).toByteArray().toStdString(),
                                outcome.deleted))
        delete lstSubdirs->takeItem(i);
  // Failures flagged as Cancelled get no error message; every other failure gets its own message
  // with the path and the reason.
  for (const fileops::FailedFolder &failure : outcome.failures)
    if (!failure.error.is(Errc::Cancelled))
      messages_->show(MessageKind::Error, QStringLiteral("Unable to delete ") + shown(failure.path) +
                                              QStringLiteral("\n\n") + reasonText(failure.error));
  const std::size_t deleted = outcome.deleted.size();
  // The count is always reported, also when it is zero or the run was cancelled: "Deleted 1
  // subdirectory", "Deleted 3 subdirectories".
  messages_->show(MessageKind::Information, QStringLiteral("Deleted %1 ").arg(deleted) +
                                                (deleted == 1 ? QStringLiteral("subdirectory")
                                                              : QStringLiteral("subdirectories")));
  // Only a run that was not cancelled closes the dialog; after a cancelled run the remaining items
  // stay listed with their check states unchanged.
  if (!outcome.cancelled)
    accept();
}

} // namespace brisvane
