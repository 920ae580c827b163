// " Find File": a small tool window that moves the grid to the first row
// whose name begins with the typed text, at every change of the text.
#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace brisvane {

class TfrmFindFile final : public QDialog {
  Q_OBJECT
public:
  // pathAndName: the initial choice of the type group ("Path and file name"
  // when the main window includes subfolders).
  TfrmFindFile(bool pathAndName, QWidget *parent);

signals:
  void searchRequested(const QString &text, bool nameOnly);

private:
  QLineEdit *searchTextBox;
  QRadioButton *pathAndNameButton, *nameOnlyButton;
};

} // namespace brisvane
