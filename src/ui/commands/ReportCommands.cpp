/*
 * Turns the window's comparison grid and option boxes into report inputs and runs a CSV export, an
 * HTML export or a listing print as a background ReportJob. Each command returns early while the
 * host blocks commands, asks for a file or a printer, and builds a ReportSource snapshot plus its
 * own extras in a shared input. It then hands startReport a work function for the worker and a
 * done step for the window's thread. startReport marks the host busy until the job's callback
 * clears it, runs the done step, emits reportFinished and lets the host close if asked meanwhile.
 */
#include "ui/commands/ReportCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <ctime>
#include <memory>

#include "engine/Comparison.h"
#include "reports/CsvExport.h"
#include "reports/HtmlExport.h"
#include "reports/ListingPrinter.h"
#include "reports/ReportFile.h"
#include "texts/ExportStatusText.h"
#include "texts/PrintStatusText.h"
#include "ui/commands/CommandHost.h"
#include "ui/commands/ReportJob.h"
#include "ui/main/OptionControls.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/StatusRelay.h"
#include "ui/settings/Preferences.h"
#include "ui/widgets/HistoryBox.h"
#include "ui/widgets/MessageSink.h"

namespace brisvane {

namespace {
// Box texts go out as UTF-8, while paths use the local file-name encoding so that they reach the
// file functions in the form the file system takes.
std::string bytesOf(const QString &text) { return text.toStdString(); }
std::string pathBytes(const QString &path) { return QFile::encodeName(path).toStdString(); }
QString statusText(const std::string &text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

// Built by position, so the order here must match the member order of DifferenceColours.
DifferenceColours coloursOf(const Preferences &p) {
  return {p.sizeColorF, p.sizeColorB, p.newerColorF, p.newerColorB, p.olderColorF, p.olderColorB};
}
} // namespace

ReportCommands::ReportCommands(CommandHost &host, const OptionControls &options, QObject *parent)
    : QObject(parent), host_(host), options_(options) {}

// Taken on the window's thread before the worker starts; the grid is passed by pointer, which
// holds only because the grid stays unchanged until the report ends. The time is read once, so
// every heading shows the start time.
ReportSource ReportCommands::reportSource() const {
  const Comparison &comparison = host_.comparison();
  ReportSource source;
  source.grid = &comparison.grid();
  source.format = host_.displayFormat();
  source.filespecText = bytesOf(options_.fileSpecBox->currentText());
  source.excludeText = exclusionHeading(bytesOf(options_.excludeBox->currentText()), options_.gitignoreBox->isChecked());
  source.filterText = bytesOf(options_.displayFilterBox->currentText());
  source.sortText = bytesOf(options_.sortOrderBox->currentText());
  source.leftRoot = comparison.LeftRoot();
  source.rightRoot = comparison.RightRoot();
  source.now = localTime(std::time(nullptr));
  return source;
}

// A cancelled dialog's empty name passes through unchanged; a relative name is made absolute
// against the current folder.
QString ReportCommands::askReportFile(const QString &defaultSuffix) {
  const QString chosen = saveFilePicker_(host_.window(), defaultSuffix);
  return chosen.isEmpty() ? chosen : QFileInfo(chosen).absoluteFilePath();
}

// The grid stays as it is while a report reads it: the window's commands
// rest (as during file work) until the report has ended.
void ReportCommands::startReport(const QString &title, std::function<Result<void>(ReportProgress &)> work,
                                 std::function<void(const Result<void> &)> done) {
  // Set before the job starts, so no command can change the rows while the worker reads them.
  host_.setFileWorkBusy(true);
  reportJob_ = ReportJob::start(host_.window(), title, host_.comparison().grid().rowCount(), std::move(work),
                                [this, done = std::move(done)](const Result<void> &outcome) {
                                  host_.setFileWorkBusy(false);
                                  done(outcome);
                                  emit reportFinished();
                                  host_.closeIfAskedDuringWork();
                                });
}

void ReportCommands::cancel() {
  // The QPointer turns null once the job has deleted itself, so a cancel after the end does
  // nothing.
  if (reportJob_)
    reportJob_->cancel();
}

void ReportCommands::exportToCsv() {
  if (host_.commandsBlocked())
    return;
  const QString path = askReportFile(QStringLiteral("csv"));
  if (path.isEmpty())
    return;
  // Shared so that the input outlives this function for as long as the worker's copy of the lambda
  // holds it; the totals pointer into the comparison stays valid because the grid is held
  // unchanged.
  auto in = std::make_shared<CsvExportInput>(CsvExportInput{reportSource()});
  in->totals = &host_.comparison().totals();
  const std::string file = pathBytes(path);
  startReport(
      QStringLiteral("Exporting to CSV"),
      [in, file](ReportProgress &progress) {
        in->progress = &progress;
        // The progress pointer is set on the worker, since the ReportProgress object belongs to
        // the job and exists only once the job runs.
        return exportCsvFile(file, *in);
      },
      [this, file](const Result<void> &done) { showExportStatus(file, done); });
}

void ReportCommands::exportToHtml() {
  if (host_.commandsBlocked())
    return;
  const QString path = askReportFile(QStringLiteral("htm"));
  if (path.isEmpty())
    return;
  host_.statusBarPanels()->setPanelText(0, QString());
  host_.statusBarPanels()->setPanelText(1, QString());
  auto in = std::make_shared<HtmlExportInput>(HtmlExportInput{reportSource()});
  // Colours and grid-line choice are copied now, so preference changes during the export do not
  // reach it.
  in->colours = coloursOf(host_.preferences());
  in->hideGridLines = host_.preferences().hideHTMLGridLines;
  const std::string file = pathBytes(path);
  startReport(
      QStringLiteral("Exporting to HTML"),
      [in, file](ReportProgress &progress) {
        in->progress = &progress;
        return exportHtmlFile(file, *in);
      },
      [this, file, path](const Result<void> &done) {
        showExportStatus(file, done);
        // No offer to view after a failed or cancelled export.
        if (!done)
          return;
        MessageSink &messages = host_.messages();
        if (messages.ask(MessageKind::Confirmation, QStringLiteral("Do you want to view %1?").arg(path)) &&
            !fileOpener_(path))
          messages.show(MessageKind::Error, QStringLiteral("Unable to open the file"));
      });
}

// A cancelled export says nothing: the user asked for it.
void ReportCommands::showExportStatus(const std::string &file, const Result<void> &done) {
  // A cancelled export leaves panel 0 empty; a finished one, or one with any other error, shows
  // exportStatusText for the file.
  if (!done && done.error().is(Errc::Cancelled))
    host_.statusBarPanels()->setPanelText(0, QString());
  else
    host_.statusBarPanels()->setPanelText(0, statusText(exportStatusText(file, done)));
}

void ReportCommands::printListing() {
  if (host_.commandsBlocked())
    return;
  // Shared because both the work and the done lambdas capture it, which keeps the printer alive
  // until the done step has run.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  if (!printerSetup_(host_.window(), *printer))
    return;
  auto in = std::make_shared<PrintListingInput>(PrintListingInput{reportSource()});
  in->leftTotals = bytesOf(host_.totalsPanelText(Side::Left));
  in->rightTotals = bytesOf(host_.totalsPanelText(Side::Right));
  in->colours = coloursOf(host_.preferences());
  in->colour = printsInColour(*printer, host_.preferences().printMono);
  // The relay, not this, is captured, because the page callback runs on the worker and only posts
  // to panel 0.
  StatusRelay *relay = &host_.statusRelay();
  startReport(
      QStringLiteral("Printing"),
      [printer, in, relay](ReportProgress &progress) {
        in->progress = &progress;
        return brisvane::printListing(*printer, *in, [relay](int page) { relay->post(0, printingStatusText(page)); });
      },
      [this, printer](const Result<void> &printed) {
        // Clears the last page text posted during printing.
        host_.statusRelay().showNow(0, QString());
        if (printed || printed.error().is(Errc::Cancelled))
          return;
        MessageSink &messages = host_.messages();
        // A printer refusal has no file to name; any other error names its subject file and the
        // system message of its error code.
        if (printed.error().is(Errc::PrinterRefused))
          messages.show(MessageKind::Error, QStringLiteral("The listing could not be printed."));
        else // the file of a printer that prints to a file
          messages.show(MessageKind::Error,
                        QStringLiteral("The listing could not be printed to %1: %2")
                            .arg(QFile::decodeName(QByteArray::fromStdString(printed.error().subject)),
                                 QString::fromStdString(printed.error().code.message())));
      });
}

} // namespace brisvane
