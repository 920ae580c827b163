#include "fileops/TransferFiles.h"

#include "engine/PathForm.h"
#include "fileops/ShellFileOperation.h"

namespace brisvane::fileops {

std::size_t runTransfers(const std::vector<Transfer> &transfers, int operation, FileOpContext &context,
                         const TransferObserver &observer) {
  std::size_t done = 0;
  for (std::size_t i = 0; i < transfers.size(); ++i) {
    const Transfer &transfer = transfers[i];
    if (observer.starting)
      observer.starting(i);
    if (ShellFileOperation(std::vector<std::string>{transfer.source}, transfer.targetFolder, operation,
                           kCopyMoveFlags, context)) {
      ++done;
      if (observer.succeeded)
        observer.succeeded(done);
    } else if (observer.failed) {
      observer.failed(transfer);
    }
  }
  return done;
}

namespace {

void endWithSlash(std::string &folder) {
  if (!folder.empty() && folder.back() != '/')
    folder += '/';
}

} // namespace

std::string transferFolder(const std::string &destination, const std::string &sourceRoot, std::string_view name,
                           FolderStructure structure) {
  std::string folder = destination;
  endWithSlash(folder);
  if (structure == FolderStructure::EntireBase) {
    // The root without its drive and the separator after it.
    const std::string drive = std::string(drivePart(sourceRoot)) + "/";
    std::string base = sourceRoot;
    if (const std::size_t at = base.find(drive); at != std::string::npos)
      base.erase(at, drive.size());
    folder += base;
    endWithSlash(folder);
  }
  if (structure != FolderStructure::None)
    folder += pathPart(name);
  return folder;
}

} // namespace brisvane::fileops
