/*
 * Asks the host for its empty folders in one ssh answer and parses the E records. Then it sorts
 * them case-folded.
 */
#include "remote/RemoteEmptyFolders.h"

#include <algorithm>

#include "engine/TextRules.h"
#include "remote/RemoteShell.h"

namespace brisvane {

Result<std::vector<std::string>> findEmptyFoldersOnHost(const SshSession &ssh, const std::string &root) {
  // Each record is 'E' and the name, ending in NUL; 'Z' closes a whole answer.
  const std::string command = "LC_ALL=C; export LC_ALL; find " + shellQuote(root) +
                              " -mindepth 1 -type d ! -name '*.*' -perm -u=w -empty -printf 'E%P\\0' "
                              "2>/dev/null; printf 'Z\\000'";
  Result<SshSession::Answer> done = ssh.answer(command);
  if (!done)
    return std::move(done).error();
  const std::string &output = done->output;
  // The closing Z record prints only after find finished, so without it the answer was cut short.
  if (output.size() < 2 || output.compare(output.size() - 2, 2, std::string("Z\0", 2)) != 0)
    return Error(Errc::ConnectionLost, ssh.target().display());
  std::vector<std::string> empty;
  std::size_t start = 0;
  // The loop stops at the first record not starting with 'E', which is the closing Z.
  for (std::size_t end; (end = output.find('\0', start)) != std::string::npos && output[start] == 'E';
       start = end + 1)
    empty.push_back(output.substr(start + 1, end - start - 1));
  // Stable, so names that fold alike keep find's order.
  std::stable_sort(empty.begin(), empty.end(),
                   [](const std::string &a, const std::string &b) { return compareFolded(a, b) < 0; });
  return empty;
}

} // namespace brisvane
