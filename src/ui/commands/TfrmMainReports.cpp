// The report commands of the main window: CSV and HTML export through the
// save dialog, and printing the listing after the printer set-up dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>

#include <ctime>

#include "reports/CsvExport.h"
#include "reports/HtmlExport.h"
#include "reports/ListingPrinter.h"
#include "reports/ReportFile.h"
#include "texts/ExportStatusText.h"
#include "ui/widgets/HistoryBox.h"
#include "ui/widgets/MessageSink.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/TfrmMain.h"

namespace brisvane {

namespace {
std::string bytesOf(const QString &text) { return text.toStdString(); }
std::string pathBytes(const QString &path) { return QFile::encodeName(path).toStdString(); }
QString statusText(const std::string &text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

DifferenceColours coloursOf(const Preferences &p) {
  return {p.sizeColorF, p.sizeColorB, p.newerColorF, p.newerColorB, p.olderColorF, p.olderColorB};
}
} // namespace

ReportSource TfrmMain::reportSource() const {
  ReportSource source;
  source.grid = &comparison_.grid();
  source.format = format_;
  source.filespecText = bytesOf(fileSpecBox->currentText());
  source.excludeText = exclusionHeading(bytesOf(excludeBox->currentText()), gitignoreBox->isChecked());
  source.filterText = bytesOf(displayFilterBox->currentText());
  source.sortText = bytesOf(sortOrderBox->currentText());
  source.leftRoot = comparison_.LeftRoot();
  source.rightRoot = comparison_.RightRoot();
  source.now = localTime(std::time(nullptr));
  return source;
}

QString TfrmMain::askReportFile(const QString &defaultSuffix) {
  const QString chosen = saveFilePicker_(this, defaultSuffix);
  return chosen.isEmpty() ? chosen : QFileInfo(chosen).absoluteFilePath();
}

void TfrmMain::ExporttoCSVFile1Click() {
  if (running_)
    return;
  const QString path = askReportFile(QStringLiteral("csv"));
  if (path.isEmpty())
    return;
  CsvExportInput in{reportSource()};
  in.totals = &comparison_.totals();
  const std::string file = pathBytes(path);
  statusBar_->setPanelText(0, statusText(exportStatusText(file, exportCsvFile(file, in))));
}

void TfrmMain::ExporttoHTML1Click() {
  if (running_)
    return;
  const QString path = askReportFile(QStringLiteral("htm"));
  if (path.isEmpty())
    return;
  statusBar_->setPanelText(0, QString());
  statusBar_->setPanelText(1, QString());
  HtmlExportInput in{reportSource()};
  in.colours = coloursOf(prefs_);
  in.hideGridLines = prefs_.hideHTMLGridLines;
  const std::string file = pathBytes(path);
  const Result<void> done = exportHtmlFile(file, in);
  statusBar_->setPanelText(0, statusText(exportStatusText(file, done)));
  if (!done)
    return;
  if (messages_->ask(MessageKind::Confirmation, QStringLiteral("Do you want to view %1?").arg(path)) &&
      !fileOpener_(path))
    messages_->show(MessageKind::Error, QStringLiteral("Unable to open the file"));
}

void TfrmMain::PrintListing() {
  if (running_)
    return;
  QPrinter printer(QPrinter::HighResolution);
  if (!printerSetup_(this, printer))
    return;
  PrintListingInput in{reportSource()};
  in.leftTotals = bytesOf(leftTotalsLabel->text());
  in.rightTotals = bytesOf(rightTotalsLabel->text());
  in.colours = coloursOf(prefs_);
  in.colour = printsInColour(printer, prefs_.printMono);
  const Result<void> printed = printListing(printer, in, [this](const std::string &text) {
    statusBar_->setPanelText(0, QString::fromStdString(text));
  });
  if (!printed && printed.error().is(Errc::PrinterRefused))
    messages_->show(MessageKind::Error, QStringLiteral("The listing could not be printed."));
  else if (!printed) // the file of a printer that prints to a file
    messages_->show(MessageKind::Error, QStringLiteral("The listing could not be printed to %1: %2")
                                            .arg(QFile::decodeName(QByteArray::fromStdString(printed.error().subject)),
                                                 QString::fromStdString(printed.error().code.message())));
}

} // namespace brisvane
