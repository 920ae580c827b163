// The dialogs and the desktop call behind the report commands, each
// replaceable so that tests drive the commands without blocking.
#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace brisvane {

// The save dialog `dlgSave`: asks for a file name, adds `defaultSuffix` to
// a name typed without one, confirms before replacing a file. Empty when cancelled.
using SaveFilePicker = std::function<QString(QWidget *parent, const QString &defaultSuffix)>;
// The printer set-up dialog; false when cancelled.
using PrinterSetup = std::function<bool(QWidget *parent, QPrinter &printer)>;
// Opens a file with the desktop's default application; false on failure.
using FileOpener = std::function<bool(const QString &path)>;

// Every save dialog starts in the folder the last one ended in (the working
// folder before any), and the printer set-up starts with the printer,
// orientation, paper, colour mode and output file of the last job set up,
// for as long as the program runs.
QString askSaveFileName(QWidget *parent, const QString &defaultSuffix);
bool runPrinterSetup(QWidget *parent, QPrinter &printer);

// The folder a save dialog starts in, and the chosen file's folder to
// start the next one in. For save dialogs of their own (the difference report).
QString saveDialogFolder();
void rememberSaveFolder(const QString &chosenFile);
bool openWithDesktop(const QString &path);

} // namespace brisvane
