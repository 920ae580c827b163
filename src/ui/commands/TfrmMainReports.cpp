// The report commands of the main window: CSV and HTML export through the
// save dialog, and printing the listing after the printer set-up dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QTimer>

#include <ctime>
#include <memory>

#include "reports/CsvExport.h"
#include "reports/HtmlExport.h"
#include "reports/ListingPrinter.h"
#include "reports/ReportFile.h"
#include "texts/ExportStatusText.h"
#include "texts/PrintStatusText.h"
#include "ui/commands/ReportJob.h"
#include "ui/main/StatusRelay.h"
#include "ui/widgets/HistoryBox.h"
#include "ui/widgets/MessageSink.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/TfrmMain.h"

namespace brisvane {

namespace {
// Display texts go to std::string as UTF-8 through toStdString, while paths go through
// QFile::encodeName, the file-name encoding. statusText decodes the export status text the same
// way paths are encoded, since that text names the file.
std::string bytesOf(const QString &text) { return text.toStdString(); }
std::string pathBytes(const QString &path) { return QFile::encodeName(path).toStdString(); }
QString statusText(const std::string &text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

// The six colours run size, newer, older, each as a foreground then background pair, in the order
// the DifferenceColours aggregate takes them.
DifferenceColours coloursOf(const Preferences &p) {
  return {p.sizeColorF, p.sizeColorB, p.newerColorF, p.newerColorB, p.olderColorF, p.olderColorB};
}
} // namespace

// The grid is taken by pointer, not copied, so it must stay unchanged until the report ends;
// startReport keeps the window's commands blocked for that reason. The time is read once, when the
// report is requested.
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

// An empty result means the save dialog was cancelled and is passed on unchanged so callers can
// test isEmpty; a chosen name is made absolute so the status text and the "view" question name the
// full path.
QString TfrmMain::askReportFile(const QString &defaultSuffix) {
  const QString chosen = saveFilePicker_(this, defaultSuffix);
  return chosen.isEmpty() ? chosen : QFileInfo(chosen).absoluteFilePath();
}

// The grid stays as it is while a report reads it: the window's commands
// rest (as during file work) until the report has ended.
void TfrmMain::startReport(const QString &title, std::function<Result<void>(ReportProgress &)> work,
                           std::function<void(const Result<void> &)> done) {
  // Busy is set before the job exists and cleared in the completion callback before done runs, so
  // done's messages appear with the commands enabled again.
  setFileWorkBusy(true);
  reportJob_ = ReportJob::start(this, title, comparison_.grid().rowCount(), std::move(work),
                                [this, done = std::move(done)](const Result<void> &outcome) {
                                  setFileWorkBusy(false);
                                  done(outcome);
                                  emit reportFinished();
                                  if (closeAfterFileWork_) {
                                    closeAfterFileWork_ = false;
                                    // A close asked for while the report ran was held back; the
                                    // zero-delay timer closes the window only after this
                                    // completion callback has returned, not from inside it.
                                    QTimer::singleShot(0, this, &QWidget::close);
                                  }
                                });
}

void TfrmMain::ExporttoCSVFile1Click() {
  if (commandsBlocked())
    return;
  const QString path = askReportFile(QStringLiteral("csv"));
  if (path.isEmpty())
    return;
  // The input is shared because the work lambda keeps it alive after this function returns; its
  // progress pointer is set only inside the work, since the ReportProgress exists only while the
  // work runs.
  auto in = std::make_shared<CsvExportInput>(CsvExportInput{reportSource()});
  in->totals = &comparison_.totals();
  // The path is encoded once and captured by both the work and the status callback, so both name
  // the same bytes.
  const std::string file = pathBytes(path);
  startReport(
      QStringLiteral("Exporting to CSV"),
      [in, file](ReportProgress &progress) {
        in->progress = &progress;
        return exportCsvFile(file, *in);
      },
      [this, file](const Result<void> &done) { showExportStatus(file, done); });
}

void TfrmMain::ExporttoHTML1Click() {
  if (commandsBlocked())
    return;
  const QString path = askReportFile(QStringLiteral("htm"));
  if (path.isEmpty())
    return;
  // HTML export blanks status panels 0 and 1 before it starts; the CSV export does not.
  statusBar_->setPanelText(0, QString());
  statusBar_->setPanelText(1, QString());
  auto in = std::make_shared<HtmlExportInput>(HtmlExportInput{reportSource()});
  in->colours = coloursOf(prefs_);
  in->hideGridLines = prefs_.hideHTMLGridLines;
  const std::string file = pathBytes(path);
  startReport(
      QStringLiteral("Exporting to HTML"),
      [in, file](ReportProgress &progress) {
        in->progress = &progress;
        return exportHtmlFile(file, *in);
      },
      [this, file, path](const Result<void> &done) {
        showExportStatus(file, done);
        if (!done)
          return;
        // The offer to view the file comes only after a successful export; a refused answer opens
        // nothing, and a failed open shows an error.
        if (messages_->ask(MessageKind::Confirmation, QStringLiteral("Do you want to view %1?").arg(path)) &&
            !fileOpener_(path))
          messages_->show(MessageKind::Error, QStringLiteral("Unable to open the file"));
      });
}

// A cancelled export says nothing: the user asked for it.
void TfrmMain::showExportStatus(const std::string &file, const Result<void> &done) {
  // Only a Cancelled failure leaves panel 0 blank; success and every other failure get their text
  // from exportStatusText.
  if (!done && done.error().is(Errc::Cancelled))
    statusBar_->setPanelText(0, QString());
  else
    statusBar_->setPanelText(0, statusText(exportStatusText(file, done)));
}

void TfrmMain::PrintListing() {
  if (commandsBlocked())
    return;
  // The printer is shared so that both the work and the completion callback hold it; it outlives
  // this function until the job has finished.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  // A false result means the set-up dialog was cancelled, and nothing is printed.
  if (!printerSetup_(this, *printer))
    return;
  auto in = std::make_shared<PrintListingInput>(PrintListingInput{reportSource()});
  in->leftTotals = bytesOf(leftTotalsLabel->text());
  in->rightTotals = bytesOf(rightTotalsLabel->text());
  in->colours = coloursOf(prefs_);
  in->colour = printsInColour(*printer, prefs_.printMono);
  // The relay is copied out so the worker's page callback reaches the status bar without touching
  // the window; post is used from the worker, showNow from the completion on the window's thread.
  StatusRelay *relay = relay_;
  startReport(
      QStringLiteral("Printing"),
      [printer, in, relay](ReportProgress &progress) {
        in->progress = &progress;
        return printListing(*printer, *in, [relay](int page) { relay->post(0, printingStatusText(page)); });
      },
      [this, printer](const Result<void> &printed) {
        // The page count text is removed first, whatever the outcome.
        relay_->showNow(0, QString());
        // Success and cancel are silent; PrinterRefused gets a plain message, and any other error
        // names its subject, the output file, with the system's message for its code.
        if (printed || printed.error().is(Errc::Cancelled))
          return;
        if (printed.error().is(Errc::PrinterRefused))
          messages_->show(MessageKind::Error, QStringLiteral("The listing could not be printed."));
        else // the file of a printer that prints to a file
          messages_->show(MessageKind::Error,
                          QStringLiteral("The listing could not be printed to %1: %2")
                              .arg(QFile::decodeName(QByteArray::fromStdString(printed.error().subject)),
                                   QString::fromStdString(printed.error().code.message())));
      });
}

} // namespace brisvane
