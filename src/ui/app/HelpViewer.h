// The help: HTML pages in the program's help folder (ProgramFiles.h),
// shown in one help window titled "Brisvane Help". Any window opens a
// topic with showHelpTopic; topic 0 is the contents page. F1 in any window
// of the program opens that window's topic.
#pragma once

#include <QString>

class QWidget;

namespace brisvane {

// Help topics of the windows.
namespace help_topic {
constexpr int Contents = 0;
constexpr int MainWindow = 1000;
constexpr int Comparing = 1001;
constexpr int Grid = 1002;
constexpr int Selections = 1003;
constexpr int FileOperations = 1004;
constexpr int CopyAnywhere = 1005;
constexpr int Synchronize = 1006;
constexpr int FileDates = 1007;
constexpr int RenameFile = 1008;
constexpr int FileProperties = 1009;
constexpr int Specifications = 1010;
constexpr int Skins = 1011;
constexpr int Preferences = 1012;
constexpr int EmptyFolders = 1013;
constexpr int Reports = 1014;
constexpr int FindFile = 1015;
constexpr int Keys = 1016;
constexpr int Files = 1017;
constexpr int CommandLine = 1018;
constexpr int Messages = 1019;
constexpr int VersionInfo = 1021;
constexpr int ContentTools = 1022; // text comparison window and image viewer
} // namespace help_topic

// The folder holding the pages: "help" beside the program in the build
// folder, share/brisvane/help installed.
QString helpFolder();
// The page of a topic (file name inside the help folder, with a "#place"
// on it where the topic is a part of a page); the contents page for a topic
// without a page of its own.
QString helpPageOf(int topic);
// The topic of a window: its own, else that of the window it belongs to (a
// message box, a file dialog), else the contents.
int helpTopicOf(const QWidget *window);

// Shows the help window (creating it when none is open) at the topic's page
// and brings it to the front. Returns the window.
QWidget *showHelpTopic(int topic);
// Closes the help window when one is open.
void closeHelpWindow();
// Makes F1 open the topic of the window it is pressed in, for every window
// of the application. Installed once; later calls do nothing.
void installHelpKey();

} // namespace brisvane
