// The main window printing its listing to a PDF file while a 1 ms timer
// measures how long its event loop goes without turning: the window's
// longest freeze.
#pragma once

#include <string>
#include <vector>

namespace brisvane::bench {

struct WindowPrint {
  int rows = 0;
  double seconds = 0;      // from the Print command to the job's end
  double longestFreezeMs = 0;
  bool printed = false;
  struct Gap {
    double atMs;  // from the Print command to the gap's start
    double longMs;
  };
  std::vector<Gap> longGaps; // the gaps over 30 ms, where the freeze is
};

// Needs a QApplication. Compares left and right in a TfrmMain, then prints.
WindowPrint printFromWindow(const std::string &left, const std::string &right, const std::string &pdf);

} // namespace brisvane::bench
