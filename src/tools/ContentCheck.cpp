#include "tools/ContentCheck.h"

namespace brisvane {

ContentCheck CheckContent(const std::string &leftPath, const std::string &rightPath) {
  // Braces run in order: the left file is read completely first.
  return ContentCheck{FileCrc32(leftPath), FileCrc32(rightPath)};
}

std::string CrcResultText(const std::string &leftName, const std::string &rightName,
                          const ContentCheck &check) {
  std::string text = "CRC Result: \r\n";
  if (!check.Left && !check.Right)
    return text + "Files " + leftName + " and " + rightName + " could not be read";
  if (!check.Left)
    return text + "File " + leftName + " could not be read";
  if (!check.Right)
    return text + "File " + rightName + " could not be read";
  return text + "Files " + leftName + " are " + (check.identical() ? "identical" : "different");
}

} // namespace brisvane
