// The main window printing its listing to a PDF file while a 1 ms timer
// measures how long its event loop goes without turning: the window's
// longest freeze.
#pragma once

#include <string>

namespace brisvane::bench {

struct WindowPrint {
  int rows = 0;
  double seconds = 0;      // from the Print command to the job's end
  double longestFreezeMs = 0;
  bool printed = false;
};

// Needs a QApplication. Compares left and right in a TfrmMain, then prints.
WindowPrint printFromWindow(const std::string &left, const std::string &right, const std::string &pdf);

} // namespace brisvane::bench
