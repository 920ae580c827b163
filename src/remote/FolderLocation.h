// Where a folder is: a local path, or a folder on another machine reached
// over SSH, written ssh://[user@]host[:port]/absolute/path. The path part
// is taken byte for byte (no %-decoding), as it is typed in a folder box.
#pragma once

#include <string>
#include <string_view>

#include "engine/Result.h"

namespace brisvane {

// The login of an SSH folder: what the ssh client is given.
struct SshTarget {
  std::string user; // empty: the ssh configuration decides
  std::string host; // name or address; an IPv6 address without brackets
  int port = 0;     // 0: the ssh configuration decides

  // "user@host:port" as far as given, for messages ([...] around IPv6).
  std::string display() const;
  friend bool operator==(const SshTarget &, const SshTarget &) = default;
};

class FolderLocation {
public:
  // Whether the text is meant as an SSH folder (begins with "ssh://").
  static bool isSshText(std::string_view text);
  // A local path as it is, or an SSH address checked strictly:
  // Errc::AddressBadHost, AddressBadPort, AddressBadUser, AddressNoPath.
  static Result<FolderLocation> parse(std::string_view text);

  bool isRemote() const { return remote_; }
  const SshTarget &target() const { return target_; }
  // The local path, or the path on the remote host (absolute, ending in '/').
  const std::string &path() const { return path_; }
  // The canonical text, ending in '/': the local path, or
  // ssh://[user@]host[:port]/path/.
  std::string text() const;
  // The canonical text of the folder one level up (the root stays the root).
  std::string parentText() const;

private:
  bool remote_ = false;
  SshTarget target_;
  std::string path_;
};

} // namespace brisvane
