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

// Text of the result box, naming files by their grid name cells:
//   "CRC Result: \r\nFiles <left> are identical" / "... are different",
// or, when a file could not be read, "CRC Result: \r\nFile <name> could not
// be read" ("Files <left> and <right> could not be read" for both).
std::string CrcResultText(const std::string &leftName, const std::string &rightName,
                          const ContentCheck &check);

} // namespace brisvane
