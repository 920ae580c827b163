// The Retrieve Specifications dialog: a grid over the saved specifications
// with Select, Delete and Cancel. Deleting works on the table in memory; the
// file changes only when the table is next written.
#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTableView;

namespace brisvane {

class MessageSink;
class SpecsTable;
class SpecsModel;

class TfrmSpecs final : public QDialog {
  Q_OBJECT
public:
  // filterNames and levelNames are the entries of the main window's display
  // filter and depth lists, for the two computed columns.
  TfrmSpecs(SpecsTable &table, QStringList filterNames, QStringList levelNames, MessageSink &messages,
            QWidget *parent = nullptr);

  // The record chosen with OK; -1 when the table was empty.
  int currentRecord() const;

  void deleteCurrentRecord();
  void acceptCurrentRecord();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void deleteRow(int row);
  void afterDelete();

  SpecsTable &table_;
  MessageSink &messages_;
  SpecsModel *model_ = nullptr;
  QTableView *gridSpecs = nullptr;
  QPushButton *cmdSelect = nullptr, *cmdDelete = nullptr, *cmdCancel = nullptr;
};

} // namespace brisvane
