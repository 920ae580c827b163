// The list of empty folders below a base folder, with Select All/None and
// Delete Selected (into the trash, through the deleter the command gives).
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "engine/Result.h"

class QListWidget;

namespace brisvane {

class MessageSink;

class TfrmEmptyDir final : public QDialog {
  Q_OBJECT
public:
  // Deletes base folder + relative path; true on success.
  // Deletes one listed folder; Errc::Cancelled when the user declined.
  using Deleter = std::function<Result<void>(const std::string &path)>;

  TfrmEmptyDir(bool rightSide, const std::string &baseFolder, const std::vector<std::string> &folders,
               Deleter deleter, MessageSink *messages, QWidget *parent = nullptr);

  void checkAll();
  void uncheckAll();
  void deleteChecked();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void setAllChecked(bool on);

  std::string base_;
  QListWidget *lstSubdirs = nullptr;
  Deleter deleter_;
  MessageSink *messages_;
};

} // namespace brisvane
