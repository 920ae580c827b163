/*
 * Thin wrappers over Qt's save and print dialogs and the desktop opener, each reporting whether
 * the user went through with it.
 */
#include "ui/ReportDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace brisvane {

QString askSaveFileName(QWidget *parent, const QString &defaultSuffix) {
  QFileDialog dialog(parent, QStringLiteral("Save As"));
  dialog.setObjectName(QStringLiteral("dlgSave"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(defaultSuffix);
  // The suffix is appended when the chosen name has none, and cancelling gives an empty string.
  if (dialog.exec() != QDialog::Accepted)
    return {};
  return dialog.selectedFiles().value(0);
}

bool runPrinterSetup(QWidget *parent, QPrinter &printer) {
  QPrintDialog dialog(&printer, parent);
  dialog.setObjectName(QStringLiteral("dlgPrinterSetup"));
  // On acceptance the dialog's choices are stored in printer.
  return dialog.exec() == QDialog::Accepted;
}

// Returns false when the desktop could not open the file.
bool openWithDesktop(const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

} // namespace brisvane
