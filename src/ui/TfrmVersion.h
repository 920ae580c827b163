// The version information window: the composed version text of a file pair
// in a read-only text box, with printing of the text as displayed.
#pragma once

#include <QDialog>

#include <functional>

class QPrinter;
class QPushButton;
class QTextEdit;

namespace brisvane {

// Lets the user choose and set up a printer; false when cancelled.
using PrinterChooser = std::function<bool(QPrinter &printer, QWidget *parent)>;

class TfrmVersion final : public QDialog {
  Q_OBJECT
public:
  explicit TfrmVersion(const QString &text, QWidget *parent = nullptr);

  void setPrinterChooser(PrinterChooser chooser) { chooser_ = std::move(chooser); }

  QString text() const;
  // The lines of the text box as displayed: a wrapped line counts as several.
  QStringList displayedLines() const;

  void cmdPrintClick();
  void cmdCloseClick() { close(); }

protected:
  void done(int result) override;

private:
  QTextEdit *txtVersion = nullptr;
  QPushButton *cmdPrint = nullptr, *cmdClose = nullptr;
  PrinterChooser chooser_;
};

// Prints the title "Version Information" half an inch from the top left of
// the printable area, then the lines with their outer blanks removed, a
// quarter inch below the title and a seventh of an inch apart, in Arial 9
// point, on one page (lines below its end are not printed).
void printVersionLines(QPrinter &printer, const QStringList &lines);

} // namespace brisvane
