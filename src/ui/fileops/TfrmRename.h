// The rename dialog: shows the current path and takes a new name for the
// file in its own folder. OK hands the typed name to the rename handler; a
// refused or failed rename keeps the dialog open for another try.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;

namespace brisvane {

class TfrmRename final : public QDialog {
  Q_OBJECT
public:
  // Returns true when the file was renamed to the typed name.
  using RenameHandler = std::function<bool(const QString &newName)>;

  TfrmRename(const QString &oldPath, RenameHandler handler, QWidget *parent = nullptr);
  bool renamed() const { return renamed_; }

private:
  void applyNewName();

  QLabel *lblOldName = nullptr;
  QLineEdit *txtNewName = nullptr;
  RenameHandler handler_;
  bool renamed_ = false;
};

} // namespace brisvane
