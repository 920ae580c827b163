// The folders brisvane-cli reaches: local paths, and ssh:// folders through
// the ssh client (it may ask for a password or passphrase only when the
// program runs at a terminal; otherwise it fails rather than wait).
#pragma once

#include <memory>

#include "engine/Comparison.h"
#include "remote/SshFolders.h"

namespace brisvane {

std::shared_ptr<SshFolders> cliFolderAccess();

} // namespace brisvane
