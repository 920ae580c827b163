// brisvane-print: draws brisvane-cli's printed listing. brisvane-cli
// starts it for --pdf and sends it the listing on standard input
// (reports/ListingOrder.h); it prints the status texts unless told to be
// quiet, and exits 0 when the file is written, 3 when not. It is no
// command of its own: installed, it lives in libexec/brisvane.
#include <QGuiApplication>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "cli/Interrupts.h"
#include "reports/ListingPrinter.h"
#include "reports/ListingOrder.h"
#include "reports/ReportProgress.h"
#include "texts/ExportStatusText.h"
#include "texts/PrintStatusText.h"

using namespace brisvane;

int main(int argc, char **argv) {
  if (argc > 1 || ::isatty(STDIN_FILENO)) {
    std::fputs("brisvane-print: brisvane-cli runs this program for --pdf; it reads its work from standard input\n",
               stderr);
    return 2;
  }
  ListingOrderReader reader(STDIN_FILENO);
  Result<ListingOrder> order = reader.readOrder();
  if (!order) {
    std::fprintf(stderr, "brisvane-print: no listing on standard input: %s\n", order.error().code.message().c_str());
    return 2;
  }
  const bool quiet = order->quiet;
  const std::string &path = order->path;

  // Printing needs fonts and a paint device, not a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Quiet means nothing on standard error but a failure, which is ours to
  // say: Qt's own notes (a missing XDG_RUNTIME_DIR under cron) stay out.
  if (quiet)
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  QGuiApplication app(argc, argv);
  // Ctrl-C reaches this program with brisvane-cli: the print stops and
  // leaves no temporary file.
  catchInterrupts();
  ReportProgress progress;
  forwardInterruptTo(&progress.cancel);
  order->input.progress = &progress;
  const Result<void> printed = printListingToPdf(path, order->input, order->landscape, [&](int page) {
    if (!quiet && page > 0)
      std::fprintf(stderr, "%s\r", printingStatusText(page).c_str());
  });
  if (!quiet)
    std::fprintf(stderr, "%s\n",
                 (printed ? " Printed to " + path : reportFailureText("printing", path, printed.error())).c_str());
  return printed ? 0 : 3;
}
