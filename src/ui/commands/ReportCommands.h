// The report commands of the main window: CSV and HTML export through the
// save dialog, and printing the listing after the printer set-up dialog.
// Each report runs on a worker (ReportJob) while the window keeps painting.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

#include "engine/Result.h"
#include "reports/ReportProgress.h"
#include "reports/ReportSource.h"
#include "ui/commands/ReportDialogs.h"

namespace brisvane {

class CommandHost;
class ReportJob;
struct OptionControls;

class ReportCommands final : public QObject {
  Q_OBJECT
public:
  ReportCommands(CommandHost &host, const OptionControls &options, QObject *parent);

  void setSaveFilePicker(SaveFilePicker picker) { saveFilePicker_ = std::move(picker); }
  void setPrinterSetup(PrinterSetup setup) { printerSetup_ = std::move(setup); }
  void setFileOpener(FileOpener opener) { fileOpener_ = std::move(opener); }

  void exportToCsv();
  void exportToHtml();
  // Returns once the job has started.
  void printListing();
  // Stops the report that runs, if any; it ends with `reportFinished`.
  void cancel();

signals:
  // An export or a print job has ended (its status and messages are shown).
  void reportFinished();

private:
  QString askReportFile(const QString &defaultSuffix);
  // The grid and the window's boxes as every report heads them, made now.
  ReportSource reportSource() const;
  void startReport(const QString &title, std::function<Result<void>(ReportProgress &)> work,
                   std::function<void(const Result<void> &)> done);
  void showExportStatus(const std::string &file, const Result<void> &done);

  CommandHost &host_;
  const OptionControls &options_;
  SaveFilePicker saveFilePicker_ = askSaveFileName;
  PrinterSetup printerSetup_ = runPrinterSetup;
  FileOpener fileOpener_ = openWithDesktop;
  QPointer<ReportJob> reportJob_; // an export or print job, while it runs
};

} // namespace brisvane
