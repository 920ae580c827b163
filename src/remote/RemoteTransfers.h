// Copy and move commands whose source or target is a folder on another
// machine: the same transfers as between local folders, carried out by
// rsync over the shared SSH connection in one run per pair of folders.
#pragma once

#include <string>
#include <vector>

#include "fileops/TransferFiles.h"
#include "remote/SshFolders.h"

namespace brisvane {

// Whether a transfer's source or target lies on another machine.
bool touchesOtherMachine(const std::vector<fileops::Transfer> &transfers);

// Runs the transfers; each source lies below one of `sourceRoots` (the
// comparison's roots). A move removes each source once its copy arrived
// whole: into the host's trash when it is remote (deleted there if the host
// has no trash: the copy is safe), deleted when it is local. Transfers
// between two other machines fail (ENOTSUP, with the reason as detail).
fileops::TransferSummary runRemoteTransfers(SshFolders &folders, const std::vector<std::string> &sourceRoots,
                                            const std::vector<fileops::Transfer> &transfers,
                                            fileops::TransferKind kind, const fileops::TransferObserver &observer,
                                            const fileops::TransferOptions &options);

} // namespace brisvane
