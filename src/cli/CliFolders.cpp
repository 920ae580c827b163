#include "cli/CliFolders.h"

#include <unistd.h>


namespace brisvane {

std::shared_ptr<SshFolders> cliFolderAccess() {
  SshSettings settings;
  settings.batch = !(::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO));
  return std::make_shared<SshFolders>(settings);
}

bool namesOtherMachine(const ComparisonInputs &inputs) {
  return FolderLocation::isSshText(inputs.leftText) || FolderLocation::isSshText(inputs.rightText);
}

} // namespace brisvane
