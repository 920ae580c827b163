/*
 * Drives a real TfrmMain: fills both folder boxes, ticks subfolders, compares, and spins the event
 * loop until comparisonFinished. It then makes printing write a PDF and times printListing until
 * reportFinished, while a 1 ms timer measures each gap between its ticks.
 */
#include "ReportsWindowFreeze.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTimer>

#include <algorithm>

#include "ui/commands/ReportCommands.h"
#include "ui/main/GridModel.h"
#include "ui/main/TfrmMain.h"

namespace brisvane::bench {

namespace {
// Gaps longer than this are kept in longGaps.
constexpr double kReportedGapMs = 30;
} // namespace

WindowPrint printFromWindow(const std::string &left, const std::string &right, const std::string &pdf) {
  WindowPrint result;
  TfrmMain window;
  window.resize(1024, 700);
  window.show();
  QApplication::processEvents();
  window.findChild<QComboBox *>(QStringLiteral("cboDir1"))->setEditText(QString::fromStdString(left));
  window.findChild<QComboBox *>(QStringLiteral("cboDir2"))->setEditText(QString::fromStdString(right));
  window.findChild<QCheckBox *>(QStringLiteral("chkSub"))->setChecked(true);
  bool compared = false;
  // Connected before compare(), so a finish signal sent during that call is still caught.
  QObject::connect(&window, &TfrmMain::comparisonFinished, &window, [&] { compared = true; }, Qt::SingleShotConnection);
  window.runCommands().compare();
  while (!compared)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  result.rows = window.gridModel()->rowCount();

  // Sends the printout to the PDF file, so no printer is needed.
  window.setPrinterSetup([&](QWidget *, QPrinter &printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    return true;
  });
  bool ended = false;
  QObject::connect(&window, &TfrmMain::reportFinished, &window, [&] { ended = true; }, Qt::SingleShotConnection);
  QElapsedTimer sinceTick, total;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const double gapMs = static_cast<double>(sinceTick.nsecsElapsed()) / 1e6;
    result.longestFreezeMs = std::max(result.longestFreezeMs, gapMs);
    if (gapMs > kReportedGapMs)
      result.longGaps.push_back({static_cast<double>(total.nsecsElapsed()) / 1e6 - gapMs, gapMs});
    sinceTick.start();
  });
  total.start();
  sinceTick.start();
  tick.start(1);
  // Ticks go on during the job because the loop below keeps processing events.
  window.reportCommands().printListing(); // returns once the job has started
  while (!ended)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  tick.stop();
  result.seconds = static_cast<double>(total.nsecsElapsed()) / 1e9;
  result.printed = true;
  return result;
}

} // namespace brisvane::bench
