// Empty folders below a folder on another machine, found there by one find
// and chosen as a local search chooses them: real folders (not links) with
// nothing in them, a name without a dot, writable by their owner.
#pragma once

#include <string>
#include <vector>

#include "engine/Result.h"
#include "remote/SshSession.h"

namespace brisvane {

// Paths relative to `root` (absolute on the host, ending in '/'), sorted
// with A-Z folded. A folder that cannot be read is not known to be empty
// and is left out. A listing cut short is Errc::ConnectionLost.
Result<std::vector<std::string>> findEmptyFoldersOnHost(const SshSession &ssh, const std::string &root);

} // namespace brisvane
