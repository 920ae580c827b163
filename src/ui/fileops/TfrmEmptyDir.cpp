#include "ui/fileops/TfrmEmptyDir.h"

#include <QFile>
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

QString shown(const std::string &bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

} // namespace

TfrmEmptyDir::TfrmEmptyDir(bool rightSide, const std::string &baseFolder, const std::vector<std::string> &folders,
                           Deleter deleter, MessageSink *messages, QWidget *parent)
    : QDialog(parent), base_(baseFolder), deleter_(std::move(deleter)), messages_(messages) {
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
    item->setData(Qt::UserRole, QByteArray::fromStdString(folder));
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

void TfrmEmptyDir::deleteChecked() {
  int deleted = 0;
  std::vector<std::string> gone;
  for (int i = 0; i < lstSubdirs->count(); ++i) {
    const QListWidgetItem *item = lstSubdirs->item(i);
    if (item->checkState() != Qt::Checked)
      continue;
    const std::string path = base_ + item->data(Qt::UserRole).toByteArray().toStdString();
    // A folder inside one deleted before went with it.
    if (std::any_of(gone.begin(), gone.end(), [&](const std::string &g) { return path.rfind(g, 0) == 0; }))
      continue;
    const Result<void> removed = deleter_(path);
    if (removed) {
      ++deleted;
      gone.push_back(path.back() == '/' ? path : path + '/');
    } else if (!removed.error().is(Errc::Cancelled)) {
      messages_->show(MessageKind::Error, QStringLiteral("Unable to delete ") + shown(path) + QStringLiteral("\n\n") +
                                              reasonText(removed.error()));
    }
  }
  messages_->show(MessageKind::Information, QStringLiteral("Deleted %1 ").arg(deleted) +
                                                (deleted == 1 ? QStringLiteral("subdirectory")
                                                              : QStringLiteral("subdirectories")));
  accept();
}

} // namespace brisvane
