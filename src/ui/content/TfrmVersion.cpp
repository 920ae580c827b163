/*
 * Shows a version text read-only and prints it line by line exactly as the text box wraps it. The
 * constructor normalises CRLF line ends and wires Print and Close; printInformation asks the
 * printer setup callable first, then collects the displayed lines and hands them to
 * printVersionLines inside printThroughFileWriter, reporting a failure in a message box. done()
 * empties the text box before the dialog ends.
 */
#include "ui/content/TfrmVersion.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include "reports/PrintToFile.h"
#include "ui/widgets/MessageSink.h"

namespace brisvane {

TfrmVersion::TfrmVersion(const QString &text, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      printerSetup_(runPrinterSetup) {
  setObjectName(QStringLiteral("frmVersion"));
  setWindowTitle(QStringLiteral("Version Information"));
  setFixedSize(512, 389);

  txtVersion = new QTextEdit(this);
  txtVersion->setObjectName(QStringLiteral("txtVersion"));
  txtVersion->setReadOnly(true);
  txtVersion->setAcceptRichText(false);
  txtVersion->setLineWrapMode(QTextEdit::WidgetWidth);
  txtVersion->setFont(QFont(QStringLiteral("Tahoma"), 8));
  txtVersion->setFixedSize(504, 300);
  // Each CRLF pair becomes a single newline so no stray carriage return stays at a line end; the
  // change is made on a copy, not on the caller's string.
  txtVersion->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

  cmdPrint = new QPushButton(QStringLiteral("&Print"), this);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  cmdClose = new QPushButton(QStringLiteral("&Close"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  // Neither button turns into the default when it gets focus, so Enter does not press it.
  cmdPrint->setAutoDefault(false);
  cmdClose->setAutoDefault(false);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdPrint);
  buttons->addWidget(cmdClose);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 8);
  column->addWidget(txtVersion);
  column->addStretch(1);
  column->addLayout(buttons);

  connect(cmdPrint, &QPushButton::clicked, this, &TfrmVersion::printInformation);
  connect(cmdClose, &QPushButton::clicked, this, &TfrmVersion::closeWindow);
}

QString TfrmVersion::text() const { return txtVersion->toPlainText(); }

QStringList TfrmVersion::displayedLines() const {
  QTextDocument *doc = txtVersion->document();
  // Asking for the document size forces every block to be laid out, so each block's QTextLayout
  // holds its wrapped lines before they are read below.
  doc->documentLayout()->documentSize(); // lays the whole text out
  QStringList lines;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    const QTextLayout *layout = block.layout();
    // A block with no layout or no lines is kept as its whole text, so it still yields one entry.
    if (!layout || layout->lineCount() == 0) {
      lines.append(block.text());
      continue;
    }
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      // Each wrapped line is cut from the block text by its start and length, so a paragraph
      // wrapped over three rows gives three entries.
      lines.append(block.text().mid(line.textStart(), line.textLength()));
    }
  }
  return lines;
}

void TfrmVersion::printInformation() {
  QPrinter printer(QPrinter::HighResolution);
  // A false answer from the setup ends printing with nothing written.
  if (!printerSetup_(this, printer))
    return;
  const Result<void> printed = printThroughFileWriter(printer, [&]() -> Result<void> {
    printVersionLines(printer, displayedLines());
    return {};
  });
  // The message names the printer's output file and the text of the error code.
  if (!printed)
    MessageBoxSink(this).show(
        MessageKind::Error, QStringLiteral("The version information could not be written to %1: %2")
                                .arg(printer.outputFileName(), QString::fromStdString(printed.error().code.message())));
}

void TfrmVersion::done(int result) {
  // The text box is emptied whenever the dialog ends, whether accepted or rejected.
  txtVersion->clear();
  QDialog::done(result);
}

void printVersionLines(QPrinter &printer, const QStringList &lines) {
  QPainter painter;
  // Nothing is drawn if the painter cannot start on the printer.
  if (!painter.begin(&printer))
    return; // the printing system has reported why
  // Positions come from the printer's logical DPI, so they are in inches: at 1200 dpi the text
  // starts 600 units in and the lines are 171 units apart (1200 / 7 in integer division).
  const int dx = printer.logicalDpiX();
  const int dy = printer.logicalDpiY();
  painter.setFont(QFont(QStringLiteral("Arial"), 9));
  // drawText takes a baseline, so the font ascent is added to every y.
  const int ascent = painter.fontMetrics().ascent();
  // Text is placed by the top of its line, as on the screen.
  const int x = dx / 2;
  int y = dy / 2;
  painter.drawText(x, y + ascent, QStringLiteral("Version Information"));
  y += dy / 4;
  for (const QString &line : lines) {
    painter.drawText(x, y + ascent, line.trimmed());
    y += dy / 7;
  }
  painter.end();
}

} // namespace brisvane
