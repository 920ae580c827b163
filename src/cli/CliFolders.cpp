/*
 * Gives the command line its ssh folder access, in batch mode unless stdin and stderr are
 * terminals.
 */
#include "cli/CliFolders.h"

#include <unistd.h>


namespace brisvane {

std::shared_ptr<SshFolders> cliFolderAccess() {
  SshSettings settings;
  settings.batch = !(::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO));
  return std::make_shared<SshFolders>(settings);
}

} // namespace brisvane
