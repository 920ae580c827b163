// The 28 columns of a comparison grid row.
#pragma once

#include "engine/Side.h"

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
constexpr int kSideSpan = RightCheck - LeftCheck; // columns per side, divider included

// Right-side column of a left-side column (1..11 -> 14..24).
constexpr int mirror(int leftColumn) { return leftColumn + kSideSpan; }
// The side a file column belongs to (the divider and later count as right).
constexpr Side sideOf(int column) { return column < Divider ? Side::Left : Side::Right; }
// The left-side column of the same kind: 13..24 -> 0..11, left columns as they are.
constexpr int leftKind(int column) { return sideOf(column) == Side::Left ? column : column - kSideSpan; }
// A left-side column's counterpart on a side.
constexpr int onSide(int leftColumn, Side side) { return side == Side::Left ? leftColumn : mirror(leftColumn); }
} // namespace col

// Header texts of columns 0..27.
const char *headerText(int column);

} // namespace brisvane
