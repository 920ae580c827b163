#include "tools/ContentCheck.h"

namespace brisvane {

ContentCheck CheckContent(const std::string &leftPath, const std::string &rightPath) {
  ContentCheck check;
  check.Left = FileCrc32(leftPath);
  check.Right = FileCrc32(rightPath);
  return check;
}

std::string CrcResultText(const std::string &leftName, const std::string &rightName,
                          const ContentCheck &check) {
  std::string text = "CRC Result: \r\n";
  if (!check.Left.Ok && !check.Right.Ok)
    return text + "Files " + leftName + " and " + rightName + " could not be read";
  if (!check.Left.Ok)
    return text + "File " + leftName + " could not be read";
  if (!check.Right.Ok)
    return text + "File " + rightName + " could not be read";
  return text + "Files " + leftName + " are " + (check.identical() ? "identical" : "different");
}

} // namespace brisvane
