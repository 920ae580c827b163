/*
 * Shows the records of a SpecsTable in a read-only grid and lets the user pick one or delete
 * records. SpecsModel reads the table through a reference, so a removal made through the model
 * changes the table and the view together. The model also holds the current row, which gets the
 * "▸" marker in the vertical header. The dialog copies the view's current row into the model and
 * reports it through currentRecord. After each deletion, afterDelete reselects a nearby row and
 * updates the buttons. The Delete key asks for confirmation first, while the Delete button calls
 * deleteCurrentRecord directly.
 */
#include "ui/settings/TfrmSpecs.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/widgets/MessageSink.h"
#include "ui/widgets/PlainText.h"
#include "ui/settings/SpecsTable.h"

namespace brisvane {

// The columns of the dialog over the table's records; the display filter
// and depth columns show their list entries. The seventh, the exclusions,
// shows only when some saved set-up has them.
class SpecsModel final : public QAbstractTableModel {
public:
  SpecsModel(SpecsTable &table, QStringList filterNames, QStringList levelNames, QObject *parent)
      : QAbstractTableModel(parent), table_(table), filters_(std::move(filterNames)),
        levels_(std::move(levelNames)) {}

  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : table_.size(); }
  int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kColumns; }

  QVariant data(const QModelIndex &index, int role) const override {
    // The tooltip is the display text passed through plainHint.
    if (role == Qt::ToolTipRole)
      return plainHint(data(index, Qt::DisplayRole).toString());
    if (role != Qt::DisplayRole)
      return {};
    // Rows index records() directly, so the row count and the record order must match the table's.
    const SpecRecord &r = table_.records().at(index.row());
    switch (index.column()) {
    case 0: return r.leftDir;
    case 1: return r.rightDir;
    // An index outside the list, such as -1, shows as an empty cell.
    case 2: return entry(filters_, r.displayFilter);
    case 3: return r.filespec;
    case 4: return r.inclSub ? QStringLiteral("Yes") : QStringLiteral("No");
    case 5: return entry(levels_, r.levels);
    case kExcludeColumn: return exclusionsText(r);
    }
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole)
      return {};
    if (orientation == Qt::Vertical)
      return section == currentRow_ ? QStringLiteral("\u25B8") : QString();
    static const char *const titles[] = {"Left Directory", "Right Directory", "Display Filter",
                                         "File Spec",      "Incl Sub",        "Levels"};
    if (section == kExcludeColumn)
      return QStringLiteral("Exclude");
    return section >= 0 && section < 6 ? QString::fromLatin1(titles[section]) : QVariant();
  }

  void removeRecord(int row) {
    // Bracketing the removal lets attached views drop the row and keep their indices right.
    beginRemoveRows({}, row, row);
    table_.removeAt(row);
    endRemoveRows();
  }

  // The row indicator follows the current record.
  void setCurrentRow(int row) {
    // Repaints the header of both the old and the new marker row, skipping -1 and any row past the
    // end.
    const int old = currentRow_;
    currentRow_ = row;
    for (int r : {old, row})
      if (r >= 0 && r < rowCount())
        emit headerDataChanged(Qt::Vertical, r, r);
  }

  static constexpr int kColumns = 7;
  static constexpr int kExcludeColumn = 6; // shown only when a set-up has exclusions

  // Checked once, in the dialog's constructor, to hide or show the Exclude column.
  bool anyExclusions() const {
    for (const SpecRecord &r : table_.records())
      if (!exclusionsText(r).isEmpty())
        return true;
    return false;
  }

private:
  // Combines the trimmed rules with the gitignore flag: "*.tmp" with the flag gives "*.tmp;
  // .gitignore", empty rules with the flag give ".gitignore", and without the flag the rules show
  // alone.
  static QString exclusionsText(const SpecRecord &r) {
    const QString rules = r.exclude.trimmed();
    if (!r.gitignore)
      return rules;
    return rules.isEmpty() ? QStringLiteral(".gitignore") : rules + QStringLiteral("; .gitignore");
  }
  static QString entry(const QStringList &list, int i) { return i >= 0 && i < list.size() ? list.at(i) : QString(); }

  SpecsTable &table_;
  QStringList filters_, levels_;
  int currentRow_ = -1;
};

TfrmSpecs::TfrmSpecs(SpecsTable &table, QStringList filterNames, QStringList levelNames, MessageSink &messages,
                     QWidget *parent)
    : QDialog(parent), table_(table), messages_(messages) {
  setObjectName(QStringLiteral("frmSpecs"));
  setWindowTitle(QStringLiteral(" Retrieve Specifications"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  model_ = new SpecsModel(table, std::move(filterNames), std::move(levelNames), this);
  gridSpecs = new QTableView(this);
  gridSpecs->setObjectName(QStringLiteral("gridSpecs"));
  gridSpecs->setModel(model_);
  gridSpecs->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridSpecs->setSelectionMode(QAbstractItemView::SingleSelection);
  gridSpecs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridSpecs->setShowGrid(true);
  gridSpecs->setWordWrap(false);
  // Fixed 18-pixel rows and a 12-pixel row header that holds only the marker.
  gridSpecs->verticalHeader()->setDefaultSectionSize(18);
  gridSpecs->verticalHeader()->setFixedWidth(12);
  gridSpecs->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  gridSpecs->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  gridSpecs->horizontalHeader()->setHighlightSections(false);
  // One width per column; all seven entries are needed because kColumns is 7.
  const int widths[] = {195, 195, 110, 80, 50, 38, 120};
  for (int c = 0; c < SpecsModel::kColumns; ++c)
    gridSpecs->setColumnWidth(c, widths[c]);
  gridSpecs->setColumnHidden(SpecsModel::kExcludeColumn, !model_->anyExclusions());
  // The selection stays visible when the grid loses the focus.
  QPalette p = gridSpecs->palette();
  p.setBrush(QPalette::Inactive, QPalette::Highlight, p.brush(QPalette::Active, QPalette::Highlight));
  p.setBrush(QPalette::Inactive, QPalette::HighlightedText, p.brush(QPalette::Active, QPalette::HighlightedText));
  gridSpecs->setPalette(p);
  gridSpecs->installEventFilter(this);
  // Double clicks arrive at the viewport and key presses at the view itself, so both are filtered.
  gridSpecs->viewport()->installEventFilter(this);

  cmdSelect = new QPushButton(QStringLiteral("&Select"), this);
  cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
  cmdDelete = new QPushButton(QStringLiteral("&Delete"), this);
  cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
  cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  for (QPushButton *b : {cmdSelect, cmdDelete, cmdCancel}) {
    // With auto-default off, no button becomes the default just because it has focus.
    b->setAutoDefault(false);
    b->setFixedSize(75, 25);
  }

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdSelect);
  buttons->addWidget(cmdDelete);
  buttons->addWidget(cmdCancel);
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 6);
  layout->addWidget(gridSpecs, 1);
  layout->addLayout(buttons);
  setFixedSize(708, 222);

  connect(cmdSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdDelete, &QPushButton::clicked, this, &TfrmSpecs::deleteCurrentRecord);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Keeps the marker on the view's current row, or clears it when there is none.
  connect(gridSpecs->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) { model_->setCurrentRow(current.isValid() ? current.row() : -1); });

  // Starts on the first record. afterDelete then sets the buttons and the marker, including for an
  // empty table.
  if (table_.size() > 0)
    gridSpecs->selectRow(0);
  afterDelete();
  if (parent)
    move(parent->geometry().center() - rect().center());
}

// With records but no current index this gives 0; with no records it gives -1.
int TfrmSpecs::currentRecord() const {
  const QModelIndex current = gridSpecs->currentIndex();
  if (table_.isEmpty())
    return -1;
  return current.isValid() ? current.row() : 0;
}

void TfrmSpecs::deleteCurrentRecord() {
  if (!table_.isEmpty())
    deleteRow(currentRecord());
}

void TfrmSpecs::acceptCurrentRecord() { accept(); }

void TfrmSpecs::deleteRow(int row) {
  model_->removeRecord(row);
  // Selects the row that took the deleted one's place, or the new last row; deleting row 4 of 5
  // selects row 3.
  if (!table_.isEmpty())
    gridSpecs->selectRow(std::min(row, table_.size() - 1));
  afterDelete();
}

void TfrmSpecs::afterDelete() {
  const bool any = !table_.isEmpty();
  cmdDelete->setEnabled(any);
  cmdSelect->setEnabled(any);
  // Without records, the marker is cleared and Select and Delete are disabled.
  model_->setCurrentRow(any ? currentRecord() : -1);
}

bool TfrmSpecs::eventFilter(QObject *watched, QEvent *event) {
  // A double click anywhere in the grid, below the last row too, closes with OK.
  if (watched == gridSpecs->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // Only accepts; the caller reads the choice through currentRecord.
    acceptCurrentRecord();
    return true;
  }
  if (watched == gridSpecs && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Delete && !table_.isEmpty()) {
      // The key is consumed whether or not the deletion is confirmed.
      if (messages_.ask(MessageKind::Confirmation, QStringLiteral("Delete record?")))
        deleteRow(currentRecord());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmSpecs::keyPressEvent(QKeyEvent *event) {
  // Escape rejects here before QDialog's own key handling runs.
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

} // namespace brisvane
