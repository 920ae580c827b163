// The list of empty folders below a base folder, with Select All/None and
// Delete Selected (into the trash, through the runner the command gives).
// The deletion runs off the window's thread; the dialog waits for it with
// its buttons at rest. When it is cancelled the dialog stays open and lists
// what is left.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "fileops/EmptyFolderDelete.h"

class QListWidget;

namespace brisvane {

class MessageSink;

class TfrmEmptyDir final : public QDialog {
  Q_OBJECT
public:
  // Starts deleting `folders` (full paths, in list order) off the window's
  // thread, its progress over `dialog`; `done` runs on the window's thread
  // with what was done.
  using DeleteRunner = std::function<void(std::vector<std::string> folders, QWidget *dialog,
                                          std::function<void(const fileops::FolderDeletion &)> done)>;

  TfrmEmptyDir(bool rightSide, const std::string &baseFolder, const std::vector<std::string> &folders,
               DeleteRunner runner, MessageSink *messages, QWidget *parent = nullptr);

  void checkAll();
  void uncheckAll();
  void deleteChecked();
  bool isDeleting() const { return deleting_; }

  // Stays open while the folders are being deleted.
  void reject() override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void setAllChecked(bool on);
  void setDeleting(bool on);
  void deletionEnded(const fileops::FolderDeletion &outcome);

  std::string base_;
  QListWidget *lstSubdirs = nullptr;
  QWidget *buttons_[3] = {};
  DeleteRunner runner_;
  MessageSink *messages_;
  bool deleting_ = false;
};

} // namespace brisvane
