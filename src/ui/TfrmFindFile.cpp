/*
 * Builds a small non-modal tool window that stays on top and holds a file-name field, a choice
 * between matching the path and name or the name only, and a Close button. Each edit of the text
 * emits searchRequested with the text and whether name-only is chosen, so the search follows the
 * typing. Switching the radio buttons alone emits nothing until the text changes again. The window
 * deletes itself when closed.
 */
#include "ui/TfrmFindFile.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brisvane {

TfrmFindFile::TfrmFindFile(bool pathAndName, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmFindFile"));
  setWindowTitle(QStringLiteral(" Find File"));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Find file:"), this));
  txtFilename = new QLineEdit(this);
  txtFilename->setObjectName(QStringLiteral("txtFilename"));
  layout->addWidget(txtFilename);
  auto *grpType = new QGroupBox(this);
  grpType->setObjectName(QStringLiteral("grpType"));
  auto *types = new QVBoxLayout(grpType);
  optPath = new QRadioButton(QStringLiteral("Path and file name"), grpType);
  optPath->setObjectName(QStringLiteral("optPath"));
  optNameOnly = new QRadioButton(QStringLiteral("File name only"), grpType);
  optNameOnly->setObjectName(QStringLiteral("optNameOnly"));
  types->addWidget(optPath);
  types->addWidget(optNameOnly);
  (pathAndName ? optPath : optNameOnly)->setChecked(true);
  layout->addWidget(grpType);
  auto *row = new QHBoxLayout;
  auto *btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setAutoDefault(false);
  row->addStretch();
  row->addWidget(btnClose);
  layout->addLayout(row);
  // The dialog is fixed at its layout's preferred size, widened to at least 260 pixels; the height
  // comes from the size hint alone.
  setFixedSize(sizeHint().expandedTo(QSize(260, 0)));

  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
  connect(txtFilename, &QLineEdit::textChanged, this,
          [this](const QString &text) { emit searchRequested(text, optNameOnly->isChecked()); });
}

} // namespace brisvane
