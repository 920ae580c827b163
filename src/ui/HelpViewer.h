// The help: HTML pages in the program's help folder (ProgramFiles.h),
// shown in one help window titled "Brisvane Help". Any window opens a
// topic with showHelpTopic; topic 0 is the contents page.
#pragma once

#include <QString>

class QWidget;

namespace brisvane {

// Help topics of the windows.
namespace help_topic {
constexpr int Contents = 0;
constexpr int MainWindow = 1000;
constexpr int Specifications = 1010;
constexpr int Skins = 1011;
constexpr int Preferences = 1012;
constexpr int ContentTools = 1022; // text comparison window and image viewer
} // namespace help_topic

// The folder holding the pages: "help" beside the program in the build
// folder, share/brisvane/help installed.
QString helpFolder();
// The page of a topic (file name inside the help folder); the contents page
// for a topic without a page of its own.
QString helpPageOf(int topic);

// Shows the help window (creating it when none is open) at the topic's page
// and brings it to the front. Returns the window.
QWidget *showHelpTopic(int topic);
// Closes the help window when one is open.
void closeHelpWindow();
// Makes F1 in the window open the topic.
void addHelpKey(QWidget *window, int topic);

} // namespace brisvane
