// Folders on other machines for the comparison: the folder access for
// ssh:// texts. One SSH session per host, shared by both sides and every
// run of the program.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "engine/FolderAccess.h"
#include "remote/SshSession.h"

namespace brisvane {

class SshFolders final : public FolderAccess {
public:
  explicit SshFolders(SshSettings settings) : settings_(std::move(settings)) {}

  bool claims(std::string_view text) const override;
  Result<std::string> checkFolder(const std::string &text) override;
  std::vector<std::string> read(Side side, const std::string &root, const ReadOptions &options, SideRecords &out,
                                ReadProgress &progress) override;

  // The session of a host (made on first use).
  std::shared_ptr<SshSession> session(const SshTarget &target);

private:
  SshSettings settings_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<SshSession>> sessions_;
};

} // namespace brisvane
