/*
 * Builds a small tool window that stays on top, is not modal and is deleted when closed. Each edit
 * of the search text emits searchRequested with the text and whether "File name only" is checked.
 * Switching the radio buttons alone emits nothing, so a new choice takes effect only at the next
 * keystroke.
 */
#include "ui/fileops/TfrmFindFile.h"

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
  searchTextBox = new QLineEdit(this);
  searchTextBox->setObjectName(QStringLiteral("txtFilename"));
  layout->addWidget(searchTextBox);
  auto *grpType = new QGroupBox(this);
  grpType->setObjectName(QStringLiteral("grpType"));
  auto *types = new QVBoxLayout(grpType);
  // The two buttons have the same parent and so are exclusive; the constructor argument picks
  // which one starts checked.
  pathAndNameButton = new QRadioButton(QStringLiteral("Path and file name"), grpType);
  pathAndNameButton->setObjectName(QStringLiteral("optPath"));
  nameOnlyButton = new QRadioButton(QStringLiteral("File name only"), grpType);
  nameOnlyButton->setObjectName(QStringLiteral("optNameOnly"));
  types->addWidget(pathAndNameButton);
  types->addWidget(nameOnlyButton);
  (pathAndName ? pathAndNameButton : nameOnlyButton)->setChecked(true);
  layout->addWidget(grpType);
  auto *row = new QHBoxLayout;
  auto *btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  // Keeping Close from becoming the default button stops Enter in the search box from closing the
  // window.
  btnClose->setAutoDefault(false);
  row->addStretch();
  row->addWidget(btnClose);
  layout->addLayout(row);
  // The window size is fixed at the layout's preferred size, widened to at least 260 pixels; the
  // height comes from the layout alone.
  setFixedSize(sizeHint().expandedTo(QSize(260, 0)));

  // close rather than reject: with WA_DeleteOnClose set, closing also destroys the window.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
  // The lambda reads the radio button at the moment of each text change, not at construction.
  connect(searchTextBox, &QLineEdit::textChanged, this,
          [this](const QString &text) { emit searchRequested(text, nameOnlyButton->isChecked()); });
}

} // namespace brisvane
