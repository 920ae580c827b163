/*
 * Keeps what the report dialogs remember in two function-local statics, read before a dialog opens
 * and written only after it is accepted, so a cancelled dialog leaves the next one starting where
 * the last accepted one left off.
 */
#include "ui/commands/ReportDialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

#include <optional>

namespace brisvane {

namespace {

// Empty until a save dialog is accepted; saveDialogFolder treats empty as the current folder.
QString &lastSaveFolder() {
  static QString folder;
  return folder;
}

// What the last printer set-up chose, for the next job to start with.
struct PrintChoice {
  QString printerName;
  QString outputFileName;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QPageSize pageSize;
  QPrinter::ColorMode colourMode = QPrinter::Color;
};

// Holds no value until the first accepted set-up, so the first dialog starts with QPrinter's own
// defaults.
std::optional<PrintChoice> &lastPrintChoice() {
  static std::optional<PrintChoice> choice;
  return choice;
}

} // namespace

QString saveDialogFolder() { return lastSaveFolder().isEmpty() ? QDir::currentPath() : lastSaveFolder(); }

void rememberSaveFolder(const QString &chosenFile) {
  if (!chosenFile.isEmpty())
    lastSaveFolder() = QFileInfo(chosenFile).absolutePath();
}

QString askSaveFileName(QWidget *parent, const QString &defaultSuffix) {
  QFileDialog dialog(parent, QStringLiteral("Save As"));
  dialog.setObjectName(QStringLiteral("dlgSave"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.setDirectory(saveDialogFolder());
  if (dialog.exec() != QDialog::Accepted)
    return {};
  // value(0) yields an empty string when nothing is selected, which rememberSaveFolder then
  // ignores.
  const QString chosen = dialog.selectedFiles().value(0);
  rememberSaveFolder(chosen);
  return chosen;
}

bool runPrinterSetup(QWidget *parent, QPrinter &printer) {
  if (const std::optional<PrintChoice> &last = lastPrintChoice()) {
    // Empty names and an invalid page size are skipped so that the printer keeps its defaults for
    // them.
    if (!last->printerName.isEmpty())
      printer.setPrinterName(last->printerName);
    if (!last->outputFileName.isEmpty())
      printer.setOutputFileName(last->outputFileName); // also chooses the PDF output
    if (last->pageSize.isValid())
      printer.setPageSize(last->pageSize);
    printer.setPageOrientation(last->orientation);
    printer.setColorMode(last->colourMode);
  }
  QPrintDialog dialog(&printer, parent);
  dialog.setObjectName(QStringLiteral("dlgPrinterSetup"));
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // Read back from the printer after the dialog has changed it, so the record holds what was
  // accepted.
  lastPrintChoice() = PrintChoice{printer.printerName(), printer.outputFileName(),
                                  printer.pageLayout().orientation(), printer.pageLayout().pageSize(),
                                  printer.colorMode()};
  return true;
}

bool openWithDesktop(const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

} // namespace brisvane
