// The "Check Content" command's computation: checksums of the left and the
// right file of a grid row and the text of the result box.
#pragma once

#include <string>

#include "tools/CRC.h"

namespace brisvane {

struct ContentCheck {
  Result<std::uint32_t> Left;
  Result<std::uint32_t> Right;

  bool bothRead() const { return Left.ok() && Right.ok(); }
  // True only when both files were read and their checksums are equal.
  bool identical() const { return bothRead() && *Left == *Right; }
};

// Checksums the left file completely, then the right file.
ContentCheck CheckContent(const std::string &leftPath, const std::string &rightPath);

// Text of the result box: "CRC Result: \r\nFiles <left name> are identical"
// (or "different"), naming the left file by its grid name cell only; when a
// file could not be read, a line for each such file instead that names its
// side, its path and the reason:
//   "CRC Result: \r\nThe left file <path> could not be read: <reason>".
std::string CrcResultText(const std::string &leftName, const ContentCheck &check);

// The text for a row with a file on one side only, which has nothing to
// compare: "CRC Result: \r\n<name> is on the left side only: there is no
// right file to compare it with".
std::string CrcOneSidedText(const std::string &name, bool leftSide);

} // namespace brisvane
