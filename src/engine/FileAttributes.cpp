/*
 * Turns attribute bits into letters, appending "r", "h", "s", "a" in that fixed order for each bit
 * set.
 */
#include "engine/FileAttributes.h"

namespace brisvane {

std::string attributeLetters(std::uint32_t attr) {
  std::string letters;
  appendAttributeLetters(letters, attr);
  return letters;
}

// Appends without clearing `out`; faDirectory and other bits add no letter.
void appendAttributeLetters(std::string &out, std::uint32_t attr) {
  if (attr & faReadOnly)
    out += 'r';
  if (attr & faHidden)
    out += 'h';
  if (attr & faSysFile)
    out += 's';
  if (attr & faArchive)
    out += 'a';
}

} // namespace brisvane
