// The main window's resize rules as plain numbers, so they can be checked
// without a window.
#pragma once

#include <array>

namespace brisvane {

// Designed grid column widths; the name columns 1 and 14 are sized on resize.
int designedColumnWidth(int column);
// Sum of the fixed visible columns (0, 13, 2, 15, 3, 16, 4, 17, 5, 18, 12) +
// the vertical scroll bar + 6.
int fixedColumnsWidth(int scrollBarWidth);

struct FolderRowLayout {
  int dir1Left, dirWidth, browse1Left, upLevel1Left, dir2Left, browse2Left, upLevel2Left;
};
// W = client width; the browse and up buttons are 24 wide.
FolderRowLayout folderRowLayout(int clientWidth);

struct TotalsLayout {
  int stat1Width, stat2Left, stat2Width;
};
TotalsLayout totalsLayout(int clientWidth);

int sortPanelLeft(int clientWidth, int sortPanelWidth);
int nameColumnWidth(int gridWidth, int scrollBarWidth);

struct StatusPanelWidths {
  int panel0, panel1;
};
StatusPanelWidths statusPanelWidths(int statusBarWidth);

} // namespace brisvane
