#include "engine/FileAttributes.h"

namespace brisvane {

std::string attributeLetters(std::uint32_t attr) {
  std::string letters;
  if (attr & faReadOnly)
    letters += 'r';
  if (attr & faHidden)
    letters += 'h';
  if (attr & faSysFile)
    letters += 's';
  if (attr & faArchive)
    letters += 'a';
  return letters;
}

} // namespace brisvane
