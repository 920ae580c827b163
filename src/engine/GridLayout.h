// The 28 columns of a comparison grid row.
#pragma once

namespace brisvane {

namespace col {
enum : int {
  LeftCheck = 0, LeftName = 1, LeftSize = 2, LeftDate = 3, LeftTime = 4, LeftAttr = 5,
  LeftPathKey = 6, LeftBaseName = 7, LeftTimeKey = 8, LeftSizeKey = 9, LeftTimeText = 10, LeftExt = 11,
  Divider = 12,
  RightCheck = 13, RightName = 14, RightSize = 15, RightDate = 16, RightTime = 17, RightAttr = 18,
  RightPathKey = 19, RightBaseName = 20, RightTimeKey = 21, RightSizeKey = 22, RightTimeText = 23, RightExt = 24,
  BuildNumber = 25, SyncLeftToRight = 26, SyncRightToLeft = 27,
};
constexpr int Count = 28;
// Right-side column of a left-side column (1..11 -> 14..24).
constexpr int mirror(int leftColumn) { return leftColumn + 13; }
} // namespace col

// Header texts of columns 0..27.
const char *headerText(int column);

} // namespace brisvane
