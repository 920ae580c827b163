// The version information window: the composed version text of a file pair
// in a read-only text box, with printing of the text as displayed.
#pragma once

#include <QDialog>

#include "ui/commands/ReportDialogs.h"

class QPrinter;
class QPushButton;
class QTextEdit;

namespace brisvane {

class TfrmVersion final : public QDialog {
  Q_OBJECT
public:
  explicit TfrmVersion(const QString &text, QWidget *parent = nullptr);

  void setPrinterSetup(PrinterSetup setup) { printerSetup_ = std::move(setup); }

  QString text() const;
  // The lines of the text box as displayed: a wrapped line counts as several.
  QStringList displayedLines() const;

  void printInformation();
  void closeWindow() { close(); }

protected:
  void done(int result) override;

private:
  QTextEdit *txtVersion = nullptr;
  QPushButton *cmdPrint = nullptr, *cmdClose = nullptr;
  PrinterSetup printerSetup_;
};

// Prints the title "Version Information" half an inch from the top left of
// the printable area, then the lines with their outer blanks removed, a
// quarter inch below the title and a seventh of an inch apart, in Arial 9
// point, on one page (lines below its end are not printed).
void printVersionLines(QPrinter &printer, const QStringList &lines);

} // namespace brisvane
