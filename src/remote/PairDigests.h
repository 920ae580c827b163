// Comparing the contents of file pairs where a side lies on another machine:
// each side's files get SHA-256 digests where they are (on the host for an
// ssh:// root, by the local sh for a local one), one command per side with
// the names as NUL-separated data; nothing is copied over the network.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "remote/SshFolders.h"
#include "tools/PairContents.h"

namespace brisvane {

// The same answer as ComparePairContents: a verdict per pair and the
// unreadable files. A failure of the connection is the whole Result's Error;
// Errc::Cancelled when `cancel` became true.
Result<PairContentsResult> comparePairDigests(SshFolders &folders, const std::string &leftRoot,
                                              const std::string &rightRoot, const std::vector<FilePair> &pairs,
                                              const std::atomic<bool> *cancel = nullptr);

} // namespace brisvane
