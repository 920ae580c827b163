/*
 * Runs Check Content's two file checksums and turns the outcome into the lines of the result box.
 */
#include "tools/ContentCheck.h"

#include <utility>

#include "engine/RegularFile.h"

namespace brisvane {

ContentCheck CheckContent(const std::string &leftPath, const std::string &rightPath) {
  // Braces run in order: the left file is read completely first.
  return ContentCheck{FileCrc32(leftPath), FileCrc32(rightPath)};
}

std::string CrcResultText(const std::string &leftName, const ContentCheck &check) {
  std::string text = "CRC Result: \r\n";
  if (check.bothRead())
    return text + "Files " + leftName + " are " + (check.identical() ? "identical" : "different");
  const char *separator = "";
  // Each side that failed adds its own line, joined by CR LF. At least one side failed here, so
  // the text is never only the heading.
  for (const auto &[side, result] : {std::pair{"left", &check.Left}, std::pair{"right", &check.Right}}) {
    if (*result)
      continue;
    text += separator;
    // The path shown is the error's subject, which FileCrc32 sets to the path it was given, not to
    // leftName.
    text += std::string("The ") + side + " file " + result->error().subject + " could not be read: " +
            fileErrorReason(result->error());
    separator = "\r\n";
  }
  return text;
}

// The missing side is always the one opposite to leftSide.
std::string CrcOneSidedText(const std::string &name, bool leftSide) {
  return "CRC Result: \r\n" + name + " is on the " + (leftSide ? "left" : "right") +
         " side only: there is no " + (leftSide ? "right" : "left") + " file to compare it with";
}

} // namespace brisvane
