// The destination dialog of Copy/Move Anywhere: a folder tree of the whole
// file system (hidden folders shown), a button that makes a new folder and
// starts editing its name, and the choice of how much folder structure is
// recreated. OK stays disabled until a folder with a path is selected.
#pragma once

#include <QDialog>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace brisvane {

class TfrmAnywhere final : public QDialog {
  Q_OBJECT
public:
  explicit TfrmAnywhere(QWidget *parent = nullptr);

  void setMode(bool move); // caption and heading
  int structureMode() const;
  void setStructureMode(int index);
  // The selected folder's path, empty when nothing with a path is selected.
  QString selectedFolder() const;
  void selectFolder(const QString &path);
  // Makes a folder with an unused default name inside the selected one and
  // starts editing its name; returns its path (empty on failure).
  QString makeNewFolder();

private:
  void updateOk();

  QLabel *lblHeading = nullptr;
  QTreeView *Dir1 = nullptr;
  QFileSystemModel *folders_ = nullptr;
  QPushButton *cmdNewFolder = nullptr, *cmdOK = nullptr, *cmdCancel = nullptr;
  QRadioButton *modes_[3] = {};
};

} // namespace brisvane
