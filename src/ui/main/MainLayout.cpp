/*
 * Integer arithmetic for the main window's layout: widths in pixels go in, and positions and sizes
 * come out.
 */
#include "ui/main/MainLayout.h"

#include <algorithm>

#include "engine/GridLayout.h"

namespace brisvane {

int designedColumnWidth(int column) {
  switch (column) {
  case col::LeftCheck: case col::RightCheck: return 20;
  case col::LeftSize: case col::RightSize: return 70;
  case col::LeftDate: case col::RightDate: return 58;
  case col::LeftTime: case col::RightTime: return 70;
  case col::LeftAttr: case col::RightAttr: return 30;
  case col::Divider: return 5;
  case col::LeftName: case col::RightName: return 64;
  default: return 0;
  }
}

// The eleven columns add up to 501, so a 17-pixel scroll bar gives 524.
int fixedColumnsWidth(int scrollBarWidth) {
  int sum = 0;
  for (int c : {0, 13, 2, 15, 3, 16, 4, 17, 5, 18, 12})
    sum += designedColumnWidth(c);
  return sum + scrollBarWidth + 6;
}

// At width 797: dirWidth is 328, the browse buttons sit at 331 and 722, the up buttons at 358 and
// 749, and the second folder box at 392. Integer halving drops an odd pixel.
FolderRowLayout folderRowLayout(int w) {
  constexpr int buttonWidth = 24;
  FolderRowLayout l{};
  l.dirWidth = w / 2 - 70;
  l.dir1Left = 1;
  l.browse1Left = l.dirWidth + 3;
  l.upLevel1Left = l.browse1Left + 27;
  l.dir2Left = l.upLevel1Left + buttonWidth + 10;
  l.browse2Left = l.dir2Left + l.dirWidth + 2;
  l.upLevel2Left = l.browse2Left + 27;
  return l;
}

// At 797, the left label is 383 wide, and the right one starts at 390 and is 405 wide, leaving 2
// pixels at the edge.
TotalsLayout totalsLayout(int w) {
  TotalsLayout l{};
  l.stat1Width = w / 2 - 15;
  l.stat2Left = l.stat1Width + 7;
  l.stat2Width = w - l.stat2Left - 2;
  return l;
}

int sortPanelLeft(int w, int sortPanelWidth) { return w / 2 - sortPanelWidth / 2; }

int nameColumnWidth(int gridWidth, int scrollBarWidth) {
  // Each name column gets half of what the fixed columns leave. A 900-pixel grid with a 17-pixel
  // scroll bar gives (900 - 524) / 2 = 188. A grid narrower than the fixed columns gives 0, never
  // a negative width.
  return std::max(0, (gridWidth - fixedColumnsWidth(scrollBarWidth)) / 2);
}

StatusPanelWidths statusPanelWidths(int w) {
  StatusPanelWidths p{};
  p.panel0 = static_cast<int>(0.85 * w);
  // Panel 1 takes 15 percent of the width but never more than 80 pixels. At 800 pixels, panel 0 is
  // 680 and panel 1 is 80.
  p.panel1 = std::min(static_cast<int>(0.15 * w), 80);
  return p;
}

} // namespace brisvane
